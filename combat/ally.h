#pragma once

#include "combat/combatant.h"
#include "platform/pointer_press_listener.h"
#include "platform/ref.h"
#include "platform/world_text.h"

namespace mf {

class Enemy;
class SceneObject;

// A player unit. Kind and tier come with its template; stats arrive through SetData right
// after it is made, and it joins the level's living list one frame later. Before the battle
// a touch on it picks it up for the board to drag; in the battle it fights the enemies.
class Ally : public Combatant, public PointerPressListener {
public:
    static constexpr float kPopScale = 0.2f;
    static constexpr float kPopSeconds = 0.5f;

    // The unit the player is holding, or nothing.
    static inline Ref<Ally> current;

    Ref<WorldText> txt_money;  // not read
    // The board cell the unit stands on.
    Ref<SceneObject> grid;
    Ref<Enemy> enemy_attack_to;
    Ref<Enemy> enemy_move_to;

    Ally() : Combatant(true) {}

    // The new unit pops in from a fifth of its size, then takes its stats.
    void SetData(const UnitStats& stats);
    Enemy* getNearestEnemy() const;
    void TakeDamage(int32_t damage, bool byArrow) override;
    void Dead() override;
    // Sets the cell and stands on it.
    void Spawn(SceneObject& cell);
    // A touch began on the selection collider: pick this unit up.
    void OnPointerPressed() override;

    std::string_view opponent_tag() const override { return "enemy"; }
    Combatant* OpponentOf(SceneObject& other) const override;
    Combatant* NearestOpponent() const override;
    bool opponents_left() const override;

protected:
    void OnCreate() override;
    Combatant* engaged() const override;
    void set_engaged(Combatant* opponent) override;
    void set_walk_target(Combatant* opponent) override;
    void Join() override;
    void Drop() override;
    void EnterBattle() override { UseBattleCollider(true); }

private:
    // Touches land on the first collider before the battle; the second takes the hits in it.
    void UseBattleCollider(bool battle);
};

}  // namespace mf
