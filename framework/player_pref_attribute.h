#pragma once

namespace mf {

// A tag naming a stored profile key; the key list is empty and the tag has no effect at run
// time.
struct PlayerPrefAttribute {
    enum class Key {};
    Key key{};
};

}  // namespace mf
