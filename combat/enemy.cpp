/*
 * Answers a fighting enemy's questions about its opponents from the roster's ally list and turns
 * hits into money. TakeDamage is the hub: it lowers curhp, prices the hit with HitReward from the
 * player's levels, pays the purse, starts the floating text and calls Dead at zero or below.
 * Roster and purse are weak handles, tested at every use, so an enemy can outlast its level.
 */
#include "combat/enemy.h"

#include "combat/ally.h"
#include "combat/hit_reward.h"
#include "data/player_profile.h"
#include "feedback/sound_control.h"
#include "platform/key_value_store.h"
#include "platform/scene_object.h"
#include "platform/world.h"

namespace mf {

void Enemy::OnCreate() {
    txt_moneys_queue.Assign(txt_moneys);
    // Without a store each hit is worth 0 and its text reads $0.
    store_ = world().services().Find<KeyValueStore>();
    Combatant::OnCreate();
}

void Enemy::Drop() {
    if (UnitRoster* lists = roster.get()) lists->DropEnemy(*this);
}

void Enemy::Join() {
    // Killed before its first frame was out (a reinforcement, say): already among the dead.
    if (dead) return;
    if (UnitRoster* lists = roster.get()) lists->AddEnemy(*this);
}

void Enemy::Joined() {
    if (animalType == animal_type::animal) SoundControl::Play(&SoundControl::enemy_spawn, 1.0f);
}

Ally* Enemy::AllyGetAllyNearest() const {
    return roster ? NearestLiving(roster->allies(), transform().position()) : nullptr;
}

Combatant* Enemy::NearestOpponent() const {
    return AllyGetAllyNearest();
}

bool Enemy::opponents_left() const {
    return roster && !roster->allies().empty();
}

Combatant* Enemy::OpponentOf(SceneObject& other) const {
    return other.GetComponent<Ally>();
}

Combatant* Enemy::engaged() const {
    return ally_attack_to.get();
}

void Enemy::set_engaged(Combatant* opponent) {
    // The cast holds because OpponentOf and NearestOpponent hand out nothing but allies.
    ally_attack_to = static_cast<Ally*>(opponent);
}

void Enemy::set_walk_target(Combatant* opponent) {
    ally_move_to = static_cast<Ally*>(opponent);
}

void Enemy::TakeDamage(int32_t hit, bool byArrow) {
    if (!TakesHits()) return;  // a dead enemy takes no more hits and pays nothing
    // The full hit is priced even when it exceeds what is left: a hit of 20 on 5 pays for 20 and
    // leaves -15.
    curhp -= hit;
    int32_t reward = 0;
    if (store_ != nullptr) {
        const PlayerProfile player(*store_);
        reward = HitReward::Coins(hit, player.human_level(), player.animal_level(),
                                  player.level_unlock());
    }
    if (CoinPurse* paid = purse.get()) paid->EarnCoins(reward);
    PlayHitSound(byArrow);
    StartRoutine(ieShowText(reward));
    SlideHealthBar();
    if (curhp <= 0) Dead();
    Vibrate();
}

Routine Enemy::ieShowText(int32_t reward) {
    // A hit at 10.1 after a text at 10.0 waits 0.2 s.
    const float now = static_cast<float>(world().time().time());
    // Computed once: texts asked for within one gap all show at the same moment.
    if (now - text_show_at < kTextGap) co_await WaitSeconds{text_show_at + kTextGap - now};
    if (txt_moneys_queue.empty()) co_return;
    WorldText* text = txt_moneys_queue.TakeHead().get();
    if (text != nullptr) {
        SceneObject& shown = text->object();
        shown.SetActive(true);
        HitReward::WriteText(reward, money_text_);
        text->set_text(money_text_);
        if (shown.child_count() > 0)
            if (auto* shadow = shown.child(0).GetComponent<WorldText>())
                shadow->set_text(money_text_);
        Tweens& tweens = world().tweens();
        Transform& t = shown.transform();
        // A text reused within 1.2 s still has its old rise running, whose end would hide it too
        // early.
        tweens.Kill(shown);
        t.set_local_scale(Vec3::One() * kTextStartScale);
        tweens.Scale(t, kTextEndScale, kTextGrowSeconds).SetEase(Ease::OutQuad);
        t.set_local_position({0, 0, 0});
        tweens.LocalMoveAxis(t, Axis::Y, kTextRise, kTextRiseSeconds).OnComplete([&shown] {
            shown.SetActive(false);
        });
    }
    text_show_at = static_cast<float>(world().time().time());
}

void Enemy::Dead() {
    // Set first, so that NearestLiving skips this enemy; the roster hears of the death last, once
    // its effects are under way.
    dead = true;
    PlayDeathEffects();
    PlayDeathSound();
    HideHealthBar();
    ScheduleAnimatorStop();
    StopBodyTweens();
    if (UnitRoster* lists = roster.get()) lists->RemoveEnemy(*this, true);
}

}  // namespace mf
