#include "tools/scenario/step_hash.h"

#include <fmt/format.h>

#include <type_traits>

#include "board/level_view.h"
#include "platform/math.h"
#include "platform/scene_object.h"
#include "platform/world.h"
#include "tools/scenario/level_units.h"

namespace mf {
namespace {

// FNV-1a, 64 bits, a byte at a time: simple, stable across builds and platforms.
constexpr uint64_t kOffsetBasis = 0xcbf29ce484222325ull;
constexpr uint64_t kPrime = 0x100000001b3ull;

// Separates the sides and the steps, so that a unit moving from one list to another, or a
// step with no units, still changes the hash.
constexpr uint64_t kAllyMark = 0xA1;
constexpr uint64_t kEnemyMark = 0xE1;

}  // namespace

StepHash::StepHash(World& world) : world_(world), hash_(kOffsetBasis) {
    world_.AddSystem(*this);
}

StepHash::~StepHash() {
    world_.RemoveSystem(*this);
}

void StepHash::Mix(uint64_t word) {
    for (int byte = 0; byte < 8; ++byte) {
        hash_ ^= (word >> (8 * byte)) & 0xFF;
        hash_ *= kPrime;
    }
}

void StepHash::FixedStep(float seconds) {
    static_cast<void>(seconds);
    Mix(static_cast<uint64_t>(steps_++));
    const LevelControl* level = LevelView::Of(world_).get();
    if (!level) return;
    // Exact bits: a difference in the last place of a position is a different run.
    ForEachUnit(*level, [this]<class Unit>(const Unit& unit) {
        Mix(std::is_same_v<Unit, Ally> ? kAllyMark : kEnemyMark);
        const Vec3 at = unit.object().transform().position();
        Mix(FloatBits(at.x));
        Mix(FloatBits(at.y));
        Mix(FloatBits(at.z));
        Mix(static_cast<uint32_t>(CurrentHp(unit)));
    });
}

std::string StepHash::Line() const {
    return fmt::format("{{\"hash\":\"{:016x}\",\"fixed_steps\":{}}}", hash_, steps_);
}

}  // namespace mf
