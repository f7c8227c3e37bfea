#pragma once

#include <string>
#include <vector>

#include "combat/coin_purse.h"
#include "combat/combatant.h"
#include "combat/rotation.h"
#include "platform/ref.h"
#include "platform/world_text.h"

namespace mf {

class Ally;
class KeyValueStore;

// An opponent on the field. Kind and tier come with its template; stats arrive through
// SetData right after it is placed, and it joins the level's living list one frame later.
// Every hit it takes while alive pays the player, shown as a floating money text.
class Enemy : public Combatant {
public:
    static constexpr float kTextGap = 0.3f;
    static constexpr float kTextStartScale = 0.02f;
    static constexpr float kTextEndScale = 0.04f;
    static constexpr float kTextGrowSeconds = 1.5f;
    static constexpr float kTextRise = 1.5f;
    static constexpr float kTextRiseSeconds = 1.2f;

    // Each money text has one child text showing the same words.
    std::vector<Ref<WorldText>> txt_moneys;
    Rotation<Ref<WorldText>> txt_moneys_queue;
    Ref<Ally> ally_attack_to;
    Ref<Ally> ally_move_to;
    // Where the coins of its hits are paid; handed over with the roster.
    Ref<CoinPurse> purse;
    // Game seconds since start-up at which the last money text showed.
    float text_show_at = 0;

    Enemy() : Combatant(false) {}

    Ally* AllyGetAllyNearest() const;
    void TakeDamage(int32_t damage, bool byArrow) override;
    void Dead() override;
    // Shows the reward of one hit over the enemy, at most one new text per 0.3 s.
    Routine ieShowText(int32_t damage);

    std::string_view opponent_tag() const override { return "ally"; }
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
    void Joined() override;

private:
    KeyValueStore* store_ = nullptr;
    std::string money_text_;  // reused: a hit allocates no text
};

}  // namespace mf
