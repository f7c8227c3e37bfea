#include "combat/ally.h"

#include "feedback/sound_control.h"
#include "platform/physics.h"
#include "platform/scene_object.h"
#include "platform/world.h"
#include "screens/utils.h"

namespace mf {

void Ally::OnCreate() {
    // A unit that entered the battle before its creation step keeps its battle set-up.
    if (!start_attack) UseBattleCollider(false);
    StartRoutine(JoinNextFrame());
}

// A unit that goes (merged away, or with its scene) leaves no stale entry behind.
void Ally::OnDestroy() {
    if (UnitRoster* lists = roster.get()) lists->DropAlly(*this);
}

void Ally::UseBattleCollider(bool battle) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < object().component_count() && seen < 2; ++i) {
        auto* collider = dynamic_cast<Collider*>(&object().component(i));
        if (!collider) continue;
        collider->set_enabled(seen == 0 ? !battle : battle);
        ++seen;
    }
}

// Every other component of the scene has made its creation step by then.
Routine Ally::JoinNextFrame() {
    co_await NextFrame{};
    if (UnitRoster* lists = roster.get()) lists->AddAlly(*this);
    if (Animator* animator = anim.get()) animator->speed = anim_speed;
}

void Ally::SetData(const UnitStats& stats) {
    if (SceneObject* model = body.get()) {
        // The new unit pops in from a fifth of its size.
        Transform& t = model->transform();
        Vec3 rest = t.local_scale();
        t.set_local_scale(rest * kPopScale);
        world().tweens().Scale(t, rest, kPopSeconds);
    }
    hp = stats.hp;
    damage = stats.damage;
    attack_dur = stats.attack_dur;
    move_speed = stats.move_speed;
    if (WorldBar* bar = hp_fill.get()) bar->set_fill_amount(1);
}

void Ally::StartAttack() {
    dead = false;
    start_attack = true;
    curhp = hp;
    UseBattleCollider(true);
}

void Ally::Victory() {
    win = true;
}

void Ally::Spawn(SceneObject& cell) {
    grid = cell;
    transform().set_position(cell.transform().position());
}

void Ally::OnPointerPressed() {
    if (start_attack || Utils::IsPointerOverUIElement(world())) return;
    // A unit still held lost its release over the interface: it goes back to its cell first.
    if (Ally* held = current.get()) {
        if (SceneObject* cell = held->grid.get())
            held->transform().set_position(cell->transform().position());
    }
    current = *this;
    if (SoundControl* sound = SoundControl::instance.get()) sound->PlayShot(sound->click, 0.7f);
}

}  // namespace mf
