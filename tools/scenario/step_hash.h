#pragma once

#include <cstdint>
#include <string>

#include "platform/engine_system.h"

namespace mf {

class World;

// A fingerprint of a run: at every fixed step it folds in where each unit of the level stands
// and its hit points, so two runs hash the same exactly when their units went the same way
// step by step. It joins the world's frame loop when made, after the systems already there
// (the physics included), and leaves it when destroyed.
class StepHash final : public EngineSystem {
public:
    explicit StepHash(World& world);
    StepHash(const StepHash&) = delete;
    StepHash& operator=(const StepHash&) = delete;
    ~StepHash() override;

    void FixedStep(float seconds) override;

    uint64_t value() const { return hash_; }
    int64_t steps() const { return steps_; }
    // One line of JSON: {"hash":"<16 hex digits>","fixed_steps":N}.
    std::string Line() const;

private:
    void Mix(uint64_t word);

    World& world_;
    uint64_t hash_;
    int64_t steps_ = 0;
};

}  // namespace mf
