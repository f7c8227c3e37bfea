#pragma once

#include <string>

#include "board/winstatus.h"
#include "data/animal_type.h"
#include "data/evolution.h"

namespace mf {

// The words the dump writes for a unit's kind and tier and for a level's outcome, which the
// runner's lines and messages use too ("until win", "human e3 on cell 4").
namespace scenario_names {

inline const char* KindName(animal_type kind) {
    return kind == animal_type::animal ? "animal" : "human";
}

inline std::string TierName(evolution tier) {
    return "e" + std::to_string(static_cast<int>(tier) + 1);
}

inline const char* WinstatusName(winstatus status) {
    switch (status) {
        case winstatus::win:
            return "win";
        case winstatus::lose:
            return "lose";
        default:
            return "none";
    }
}

}  // namespace scenario_names
}  // namespace mf
