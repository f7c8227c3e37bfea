#pragma once

namespace mf {

// Shared gravity values of the framework.
class Const {
public:
    static inline float G = -15;
    static inline float waterGravity = -15;
};

}  // namespace mf
