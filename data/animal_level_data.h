#pragma once

#include <optional>
#include <vector>

#include "data/animal_type.h"
#include "data/dic_item.h"
#include "data/evolution.h"
#include "data/unit_stats.h"

namespace mf {

// The stat table shared by both sides: row i of a list holds the stats of tier value i.
// A complete table has kEvolutionCount rows per kind (start-up validation makes sure of it).
class AnimalLevelData {
public:
    std::vector<dic_item> human_levels;
    std::vector<dic_item> animal_levels;

    // Any kind other than human reads the animal list. A tier beyond the chosen list gives
    // nothing, and the spawn that asked does not happen.
    std::optional<UnitStats> getData(animal_type animalType, evolution evolution) const;
};

}  // namespace mf
