#pragma once

#include "data/animal_type.h"
#include "data/evolution.h"

namespace mf {

// One enemy of a level.
struct enemy_data {
    mf::animal_type animal_type = mf::animal_type::animal;
    mf::evolution evolution = mf::evolution::e1;
};

}  // namespace mf
