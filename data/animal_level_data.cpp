/*
 * Looks up a unit's hit points and damage by kind and tier, giving nothing for a tier outside the
 * list.
 */
#include "data/animal_level_data.h"

#include <cstddef>

namespace mf {

std::optional<UnitStats> AnimalLevelData::getData(animal_type animalType,
                                                  evolution evolution) const {
    const std::vector<dic_item>& rows =
        animalType == animal_type::human ? human_levels : animal_levels;
    auto index = static_cast<int32_t>(evolution);
    if (index < 0 || static_cast<std::size_t>(index) >= rows.size()) return std::nullopt;
    const dic_item& row = rows[static_cast<std::size_t>(index)];
    // Attack time and speed are the same for every row.
    return UnitStats{.hp = row.hp, .damage = row.damage, .attack_dur = 1.0f, .move_speed = 4.0f};
}

}  // namespace mf
