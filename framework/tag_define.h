/*
 * Gives the tags as compile-time views of string literals, so using one allocates nothing and the
 * text lives as long as the process. The array lists the same constants by hand: a new tag needs
 * its own constant, an entry there and a larger size. Too many entries fail to compile, while too
 * few leave empty views at the end.
 */
#pragma once

#include <array>
#include <string_view>

namespace mf {

// The framework's tag names; each value is its own name.
struct TagDefine {
    static constexpr std::string_view Untagged = "Untagged";
    static constexpr std::string_view Player = "Player";
    static constexpr std::string_view Ground = "Ground";
    static constexpr std::string_view Enemy = "Enemy";
    static constexpr std::string_view EnemyBullet = "EnemyBullet";
    static constexpr std::string_view Brick = "Brick";
    static constexpr std::string_view BrickFacing = "BrickFacing";
    static constexpr std::string_view BrickFacingNotOver = "BrickFacingNotOver";
    static constexpr std::string_view Item_Scale = "Item_Scale";
    static constexpr std::string_view Item_Bullet = "Item_Bullet";
    static constexpr std::string_view Item_Star = "Item_Star";
    static constexpr std::string_view Item_EggYoshi = "Item_EggYoshi";
    // The underscore is part of the value, though EnemyBullet has none.
    static constexpr std::string_view Player_Bullet = "Player_Bullet";
    static constexpr std::string_view MainCamera = "MainCamera";
    static constexpr std::string_view Deadline = "Deadline";

    // All of them, in their declared order.
    static constexpr std::array<std::string_view, 15> kAll = {
        Untagged,      Player,      Ground,      Enemy,
        EnemyBullet,   Brick,       BrickFacing, BrickFacingNotOver,
        Item_Scale,    Item_Bullet, Item_Star,   Item_EggYoshi,
        Player_Bullet, MainCamera,  Deadline,
    };
};

}  // namespace mf
