#pragma once

#include <array>
#include <string_view>

namespace mf {

// The names of the numbered layers of the build; an unnamed layer has an empty name.
struct LayerNames {
    static constexpr int kCount = 32;
    // Where every object starts: the player's units and their arrows.
    static constexpr int kDefault = 0;
    static constexpr int kUi = 5;
    // The board's cells and the ground units are dragged over.
    static constexpr int kGrid = 12;
    static constexpr int kGround = 13;
    // The enemy's units and their arrows: apart from the player's, so that the physics never
    // tests two bodies of one side against each other (nothing listens to such a touch).
    static constexpr int kEnemy = 15;

    // The layer with this name, or -1 when no layer has it.
    static constexpr int NameToLayer(std::string_view name) {
        if (name.empty()) return -1;
        for (int i = 0; i < kCount; ++i)
            if (kNames[i] == name) return i;
        return -1;
    }
    static constexpr std::string_view LayerToName(int layer) {
        return layer >= 0 && layer < kCount ? kNames[layer] : std::string_view{};
    }

private:
    static constexpr std::array<std::string_view, kCount> kNames = {
        "Default",
        "TransparentFX",
        "Ignore Raycast",
        "",
        "Water",
        "UI",
        "",
        "",
        "MapObject",
        "",
        "Ground",
        "Triggers",
        "grid",
        "ground",
        "",
        "Enemy",
    };
};

static_assert(LayerNames::NameToLayer("Default") == LayerNames::kDefault);
static_assert(LayerNames::NameToLayer("UI") == LayerNames::kUi);
static_assert(LayerNames::NameToLayer("grid") == LayerNames::kGrid);
static_assert(LayerNames::NameToLayer("ground") == LayerNames::kGround);
static_assert(LayerNames::NameToLayer("Enemy") == LayerNames::kEnemy);

}  // namespace mf
