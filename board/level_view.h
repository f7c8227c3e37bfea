#pragma once

#include "platform/ref.h"

namespace mf {

class LevelControl;
class World;

// What the tools (the scenario runner, the campaign bot, the benchmarks) read of the level: a
// read-only window over the live level of one world. It holds a weak handle, so a view kept
// across a scene load reads as no level once its level is gone, and a second world in the
// same process never sees another's level.
class LevelView {
public:
    LevelView() = default;
    // The world's live level: the one whose start-up ran last in that world; empty before it
    // runs and once it is gone.
    static LevelView Of(const World& world);

    const LevelControl* get() const;
    const LevelControl* operator->() const { return get(); }
    const LevelControl& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    // Whether both views show the same level (two empty views do).
    bool operator==(const LevelView& other) const { return get() == other.get(); }

private:
    explicit LevelView(Ref<LevelControl> level) : level_(level) {}

    Ref<LevelControl> level_;
};

}  // namespace mf
