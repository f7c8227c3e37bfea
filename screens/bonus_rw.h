#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/component.h"
#include "platform/ref.h"
#include "platform/text.h"

namespace mf {

// One multiplier zone of the bonus bar; its object carries the tag "reward".
class BoxRW : public Component {
public:
    static constexpr const char* kTag = "reward";
    int32_t RW = 1;
};

// The bar's sweeping pointer. Its trigger is its rectangle in interface space: when it starts
// to overlap a zone tagged "reward" it takes that zone's value and tells the bar.
class ArrowBonus : public Component {
public:
    int32_t bonus = 0;
    std::function<void()> onChangeBonus;
    // The zones the pointer can touch, set by the scene with the bar.
    std::vector<Ref<BoxRW>> zones;

    // What the trigger does when it starts to touch a zone.
    void OnTriggerEnter(const BoxRW& zone);

protected:
    void OnFrame() override;

private:
    // Whether each zone was touched at the last test, so that only a new touch counts.
    std::vector<bool> touching_;
    // The pointer's rectangle and the zones', kept so that a frame allocates nothing.
    std::vector<const RectTransform*> rects_;
    std::vector<Rect> canvas_rects_;
};

// Moves the pointer back and forth across the bar: the bar's animation, a scene setting.
class BonusSweep : public Component {
public:
    float from_x = -300;
    float to_x = 300;
    // Seconds for one pass from one end to the other.
    float seconds = 1;

protected:
    void OnFrame() override;

private:
    float t_ = 0;
};

// The bonus bar: the reward under the pointer, shown on its texts.
class BonusRW : public Component {
public:
    static constexpr float kPopScale = 1.1f;
    static constexpr float kPopSeconds = 0.1f;

    std::vector<Ref<Text>> txtBonus;
    Ref<ArrowBonus> arrow;
    // The coins the bonus pays now; 0 until the pointer first touches a zone.
    int64_t reward = 0;

    void Change();
    // The reward of a zone value over the screen's bonus base, saturated in 64 bits.
    static int64_t RewardFor(int64_t base, int32_t zone_value);

protected:
    void OnCreate() override;
    void OnStart() override;
};

}  // namespace mf
