#pragma once

namespace mf {

// Layer numbers of the framework.
enum class LayerDefine : int {
    MapObject = 8,
    Ground = 10,
    Triggers = 11,
    Enemy = 15,
};

}  // namespace mf
