/*
 * Turns the position of a sweeping pointer into a coin reward. BonusSweep moves the pointer back
 * and forth; ArrowBonus tests its rectangle against the zones each frame and, on a new touch,
 * takes over the zone's value and calls onChangeBonus. BonusRW hooks that callback, multiplies the
 * value by WinPopup::coin and writes the result to its texts. A later change to WinPopup::coin
 * therefore shows only at the next new touch.
 */
#include "screens/bonus_rw.h"

#include <cmath>
#include <limits>

#include "feedback/sound_control.h"
#include "platform/rect_transform.h"
#include "platform/scene_object.h"
#include "platform/world.h"
#include "screens/utils.h"
#include "screens/win_popup.h"

namespace mf {
namespace {

// Edges count as contact: a rectangle ending at x = 10 overlaps one starting at x = 10.
bool Overlap(const Rect& a, const Rect& b) {
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y;
}

}  // namespace

void ArrowBonus::OnTriggerEnter(const BoxRW& zone) {
    if (!zone.object().CompareTag(BoxRW::kTag)) return;
    bonus = zone.RW;
    if (onChangeBonus) onChangeBonus();
}

void ArrowBonus::OnFrame() {
    const RectTransform* self = object().GetComponent<RectTransform>();
    if (self == nullptr) return;
    // A changed zone count clears every flag, so a zone already under the pointer counts as newly
    // touched.
    if (touching_.size() != zones.size()) touching_.assign(zones.size(), false);
    // The pointer and the zones lie side by side on the bar: the bar's chain is walked once
    // for all of them.
    rects_.assign(1, self);
    // A null zone keeps its slot, so zone i stays at index i + 1, after the pointer.
    for (const Ref<BoxRW>& zone : zones)
        rects_.push_back(zone ? zone->object().GetComponent<RectTransform>() : nullptr);
    canvas_rects_.resize(rects_.size());
    const SceneObject* bar = object().parent();
    const RectTransform* bar_rect = bar ? bar->GetComponent<RectTransform>() : nullptr;
    if (bar_rect != nullptr) {
        bar_rect->ChildCanvasRects(rects_, canvas_rects_);
    } else {
        for (std::size_t i = 0; i < rects_.size(); ++i)
            canvas_rects_[i] = rects_[i] ? rects_[i]->CanvasRect() : Rect{};
    }
    const Rect area = canvas_rects_[0];
    // While the screen pops open from nothing every rectangle is a point: nothing touches.
    const Vec2 size = area.size();
    if (!(size.x > 0) || !(size.y > 0)) return;
    for (std::size_t i = 0; i < zones.size(); ++i) {
        const BoxRW* zone = zones[i].get();
        const RectTransform* rect = rects_[i + 1];
        // An inactive zone counts as not touched, so it fires again if it is switched on under the
        // pointer.
        const bool touches = rect != nullptr && zone->object().active_in_hierarchy() &&
                             Overlap(area, canvas_rects_[i + 1]);
        const bool began = touches && !touching_[i];
        touching_[i] = touches;
        // The call may change the bar's texts, never the zone list.
        if (began) OnTriggerEnter(*zone);
    }
}

void BonusSweep::OnFrame() {
    RectTransform* rect = object().GetComponent<RectTransform>();
    if (rect == nullptr || !(seconds > 0)) return;
    // The phase runs from 0 to 2, out and back. With the defaults, 0.25 gives x = -150 and 1.5
    // gives x = 0 on the way back.
    t_ = std::fmod(t_ + world().time().delta() / seconds, 2.0f);
    const float along = t_ <= 1 ? t_ : 2 - t_;
    rect->anchored_position.x = from_x + (to_x - from_x) * along;
}

void BonusRW::OnCreate() {
    if (ArrowBonus* pointer = arrow.get()) pointer->onChangeBonus = [this] { Change(); };
}

// A pointer set after creation is wired here; the call dies with the bar's pointer.
void BonusRW::OnStart() {
    OnCreate();
}

int64_t BonusRW::RewardFor(int64_t base, int32_t zone_value) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    if (base <= 0 || zone_value <= 0) return 0;
    // Dividing first keeps the product from overflowing.
    return base > kMax / zone_value ? kMax : base * zone_value;
}

void BonusRW::Change() {
    SoundControl::Play(&SoundControl::reward_click, 0.7f);
    if (!txtBonus.empty()) {
        if (Text* first = txtBonus.front().get()) {
            Transform& t = first->transform();
            World& w = world();
            Ref<Text> target(first);
            w.tweens().Scale(t, kPopScale, kPopSeconds).OnComplete([&w, target] {
                if (Text* text = target.get()) w.tweens().Scale(text->transform(), 1, kPopSeconds);
            });
        }
    }
    reward = RewardFor(WinPopup::coin, arrow ? arrow->bonus : 0);
    for (const Ref<Text>& text : txtBonus)
        if (Text* t = text.get()) t->set_text(Utils::GetNumberAroundString(reward));
}

}  // namespace mf
