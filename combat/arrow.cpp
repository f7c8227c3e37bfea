/*
 * Flies a reusable arrow with tweens and turns its first valid contact into a hit. SetMove resets
 * the arrow and starts the flight; OnContactBegin replaces that flight with a shrink and passes
 * the damage on. Either tween ends by deactivating the object, ready for the next launch.
 */
#include "combat/arrow.h"

#include <cmath>

#include "combat/combatant.h"
#include "platform/scene_object.h"
#include "platform/world.h"

namespace mf {

void Arrow::SetMove(bool ally_team, Vec3 startpos, Vec3 target, int32_t hit, float throw_speed) {
    allyteam = ally_team;
    trigger_target = false;
    damage = hit;
    object().SetActive(true);
    Transform& t = transform();
    t.set_position(startpos);
    start_pos = startpos;
    // No pitch, whatever the difference in height.
    const float yaw =
        std::atan2(target.x - startpos.x, target.z - startpos.z) * Combatant::kRadiansToDegrees;
    t.set_euler_angles({0, yaw, 0});
    Tweens& tweens = world().tweens();
    // A shrink left running would go on scaling the arrow and then deactivate it in mid-flight.
    tweens.Kill(object());
    t.set_local_scale(Vec3::One());
    // 12 units at speed 24 take 0.5 seconds; a speed of zero or less gives 0 instead of a
    // division.
    const float seconds = throw_speed > 0 ? Distance(startpos, target) / throw_speed : 0;
    tweens.Move(t, target, seconds).SetEase(Ease::Linear).OnComplete([this] {
        object().SetActive(false);
    });
}

void Arrow::OnContactBegin(const Contact& contact) {
    if (trigger_target || contact.other == nullptr) return;
    if (contact.other->tag() != (allyteam ? "enemy" : "ally")) return;
    auto* victim = contact.other->GetComponent<Combatant>();
    // Bodies of the shooter's own side and dead opponents let the arrow fly on.
    if (victim == nullptr || victim->dead || victim->ally_side() == allyteam) return;
    trigger_target = true;
    Tweens& tweens = world().tweens();
    tweens.Kill(object());
    tweens.Scale(transform(), 0, kShrinkSeconds).OnComplete([this] { object().SetActive(false); });
    const Vec3 point = contact.point_count > 0 ? contact.points[0].point : transform().position();
    victim->TakeDamageByArrow(damage, point);
}

}  // namespace mf
