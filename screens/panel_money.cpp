/*
 * Shows the coin balance and flies coin copies to its icon. CountCoin steps the plain digits in
 * txtCoin toward a total, and txtCoinFake follows in short form. A burst takes copies from the
 * pool, scatters them, sends each to the icon and returns it on landing. Meanwhile the short text
 * is held and advances with each landing, until the last expected coin or a time limit releases
 * it. Flights refer to pool entries by index, so entries must not be erased or reordered.
 */
#include "screens/panel_money.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "data/player_profile.h"
#include "feedback/sound_control.h"
#include "platform/camera.h"
#include "platform/canvas.h"
#include "platform/key_value_store.h"
#include "platform/rect_transform.h"
#include "platform/scene_object.h"
#include "platform/world.h"
#include "screens/utils.h"

namespace mf {
namespace {

constexpr float kCountWait = 0.01f;
constexpr float kFlyDelay = 0.2f;
constexpr float kStagger = 0.05f;
constexpr float kScatterSeconds = 0.2f;
// An interface copy scatters this many of the panel's units per unit of `distance`, and its
// way to the icon bows upward by this share of its length.
constexpr float kScatterUnits = 90;
constexpr float kBow = 0.35f;
// The icon swells a little as each coin lands.
constexpr float kLandScale = 1.25f;
constexpr float kLandSeconds = 0.15f;

// The curve starts at a and ends at c but is only pulled toward b: at t = 0.5 the weights are 1/4,
// 1/2 and 1/4.
Vec2 Bezier(Vec2 a, Vec2 b, Vec2 c, float t) {
    const float u = 1 - t;
    return a * (u * u) + b * (2 * u * t) + c * (t * t);
}

void WriteDigits(Text& text, int64_t value) {
    // The longest 64-bit value takes 20 characters with its sign. No terminator is written, so the
    // length comes from the returned pointer.
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    text.set_text(std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
}

}  // namespace

void PanelMoney::OnCreate() {
    StartRoutine(InitNextFrame());
}

Routine PanelMoney::InitNextFrame() {
    // After this wait, a currency set right after creation is in place for the test in Init.
    co_await NextFrame{};
    Init();
}

void PanelMoney::Init() {
    if (currency != mf::currency::coin) return;
    int32_t coins = PlayerProfile(world().services().Get<KeyValueStore>()).coin();
    if (Text* text = txtCoin.get()) WriteDigits(*text, coins);
    counted_ = coins;
    ShowAbbreviated(coins);
}

void PanelMoney::CountCoin(int64_t totalValue) {
    StartRoutine(IECountCoin(totalValue));
}

int64_t PanelMoney::CountStep(float diff) {
    struct Band {
        float from;
        int64_t step;
    };
    static constexpr Band kBands[] = {
        {100'000'000, 100'000'000},
        {10'000'000, 1'000'000},
        {1'000'000, 100'000},
        {100'000, 10'000},
        {10'000, 1'000},
        {1'000, 200},
        {100, 100},
        {10, 10},
    };
    // The bands run from large to small, so the first match is the right one: a gap of 2,500 gives
    // 200, and a gap below 10 falls through to 1.
    for (const Band& band : kBands)
        if (diff >= band.from) return band.step;
    return 1;
}

Routine PanelMoney::IECountCoin(int64_t totalValue) {
    // The count starts from the digits on display, so a new total continues from wherever an
    // earlier count has got to.
    int64_t value = ShownValue();
    // Single precision as designed; compared as a float so huge gaps cannot overflow.
    float diff = std::fabs(static_cast<float>(totalValue) - static_cast<float>(value));
    // The step is chosen once, from the opening gap. A gap of 2,500 takes twelve steps of 200 and
    // a last one of 100.
    int64_t step = CountStep(diff);
    // Steps are clamped by comparing the remaining gap, so value + step never overflows.
    while (value != totalValue) {
        if (value < totalValue)
            value = totalValue - value <= step ? totalValue : value + step;
        else
            value = value - totalValue <= step ? totalValue : value - step;
        Show(value);
        co_await WaitSeconds{kCountWait};
    }
    // Needed when the total is already on display: the loop is then skipped, and this still
    // updates the short text.
    Show(value);
}

// The text itself is the count's memory, so txtCoin must hold plain digits. Parsing stops at the
// first other character: "1,500" would read as 1.
int64_t PanelMoney::ShownValue() const {
    const Text* text = txtCoin.get();
    if (!text) return 0;
    int64_t value = 0;
    const char* begin = text->text.data();
    // A text that is not a number counts from 0.
    auto result = std::from_chars(begin, begin + text->text.size(), value);
    return result.ec == std::errc{} ? value : 0;
}

void PanelMoney::Show(int64_t value) {
    if (Text* text = txtCoin.get()) WriteDigits(*text, value);
    // Recorded even during a hold, so that the release shows the newest value.
    counted_ = value;
    if (holding_) return;
    const int64_t frame = world().time().frame();
    // Only the first step in a frame saves the earlier short value; a later step in that frame
    // would overwrite it with a value already counted. HoldForCoins goes back to it.
    if (frame != count_frame_) {
        before_count_ = abbreviated_;
        count_frame_ = frame;
    }
    ShowAbbreviated(value);
}

void PanelMoney::ShowAbbreviated(int64_t value) {
    abbreviated_ = value;
    if (Text* text = txtCoinFake.get()) text->set_text(Utils::GetNumberAroundString(value));
}

// Only the text the player reads waits: the count runs as it always does, so nothing else in
// the game sees a change of pace.
void PanelMoney::HoldForCoins(std::size_t coins) {
    if (!holding_) {
        // A count started in this frame, just before the burst, is not shown yet.
        if (count_frame_ == world().time().frame()) ShowAbbreviated(before_count_);
        holding_ = true;
        held_from_ = abbreviated_;
        coins_home_ = 0;
    }
    // A burst that joins a running hold keeps its starting value and the coins already home; only
    // the target and the time limit move. With 4 home and 10 new coins the target is 14.
    coins_expected_ = coins_home_ + coins;
    // The last coin's latest landing, and a little more.
    const float due = kFlyDelay + kStagger * static_cast<float>(coins) + kScatterSeconds +
                      std::max(minDuration, maxDuration) + 0.5f;
    // For 10 coins the limit is 0.2 + 0.5 + 0.2 + 0.5 = 1.4 seconds plus the longer flight
    // duration.
    hold_until_ = world().time().real_time() + due;
}

void PanelMoney::CoinHome() {
    if (!holding_) return;
    ++coins_home_;
    if (coins_home_ >= coins_expected_) {
        holding_ = false;
        ShowAbbreviated(counted_);
        return;
    }
    const double share = static_cast<double>(coins_home_) / static_cast<double>(coins_expected_);
    // The count may still be running, so the gap is taken afresh at each landing. Held from 1,000
    // with 2,000 counted, 3 of 10 coins home show 1,300. Doubles keep the subtraction from
    // overflowing.
    const double gap = static_cast<double>(counted_) - static_cast<double>(held_from_);
    ShowAbbreviated(held_from_ + static_cast<int64_t>(gap * share));
}

// Ends the hold when some coins never land, for example because their copies were destroyed;
// otherwise the short text would stay behind.
void PanelMoney::OnFrame() {
    if (!holding_ || world().time().real_time() < hold_until_) return;
    holding_ = false;
    ShowAbbreviated(counted_);
}

void PanelMoney::Effect(Vec3 posCollect) {
    EffectFrom(posCollect, PanelPointOfWorld(posCollect));
}

void PanelMoney::Effect(const SceneObject& from) {
    EffectFrom(from.transform().position(), PanelPointOf(from));
}

void PanelMoney::EffectFrom(Vec3 posCollect, Vec2 canvas_point) {
    if (SoundControl* sound = SoundControl::instance.get()) sound->PlayShot(sound->coin, 0.7f);
    AnimatedFrom(posCollect, canvas_point);
}

// Converts a screen point to an offset from the panel's centre, in units of the nearest canvas
// above it. The copies are children of the panel and take this as their anchored position. Without
// a canvas or rectangle the offset is zero.
Vec2 PanelMoney::PanelPointOfScreen(Vec2 screen) const {
    const RectTransform* own = object().GetComponent<RectTransform>();
    const Canvas* canvas = nullptr;
    for (const SceneObject* at = &object(); at && !canvas; at = at->parent())
        canvas = at->GetComponent<Canvas>();
    if (!own || !canvas) return {};
    return canvas->ScreenToCanvas(screen) - own->CanvasRect().center();
}

Vec2 PanelMoney::PanelPointOf(const SceneObject& object) const {
    if (const RectTransform* rect = object.GetComponent<RectTransform>())
        return PanelPointOfScreen(rect->ScreenRect().center());
    return PanelPointOfWorld(object.transform().position());
}

// Without a camera in front of it, the burst starts at the panel itself.
Vec2 PanelMoney::PanelPointOfWorld(Vec3 world_point) const {
    const Camera* camera = Camera::main(world());
    if (!camera) return {};
    const Vec3 screen = camera->WorldToScreenPoint(world_point);
    // A point behind the camera would project to a mirrored place on the screen.
    if (screen.z <= 0) return {};
    return PanelPointOfScreen({screen.x, screen.y});
}

SceneObject* PanelMoney::TakeFreeCoin() {
    for (PooledCoin& coin : pool_) {
        // Entries whose object is gone are passed over. The pool grows only when no free copy is
        // left.
        if (!coin.busy && coin.object) {
            coin.busy = true;
            return coin.object.get();
        }
    }
    // A template with neither a builder nor a name can make no coin; the burst then stays empty
    // and no hold begins.
    if (!coin_template.build && coin_template.name.empty()) return nullptr;
    SceneObject& made = world().Instantiate(coin_template, &object());
    pool_.push_back({Ref<SceneObject>(made), true});
    return &made;
}

void PanelMoney::Release(const Ref<SceneObject>& coin) {
    for (PooledCoin& pooled : pool_)
        if (pooled.object == coin) pooled.busy = false;
}

void PanelMoney::SpawnEffect(Vec3 pos) {
    std::deque<Ref<SceneObject>> queue;
    for (int32_t i = 0; i < maxClone; ++i) {
        SceneObject* coin = TakeFreeCoin();
        if (!coin) break;
        coin->transform().set_position(pos);
        // Copies wait hidden until Fly switches them on.
        coin->SetActive(false);
        queue.push_back(coin);
    }
    // Copies of a burst that never flew are free again.
    for (const Ref<SceneObject>& old : effectQueueCoin) Release(old);
    effectQueueCoin = std::move(queue);
}

void PanelMoney::Animated(Vec3 collectedPos) {
    AnimatedFrom(collectedPos, PanelPointOfWorld(collectedPos));
}

void PanelMoney::AnimatedFrom(Vec3 collectedPos, Vec2 canvas_point) {
    SpawnEffect(collectedPos);
    if (!effectQueueCoin.empty()) HoldForCoins(effectQueueCoin.size());
    // Interface copies are placed by canvas point, which replaces the world position set in
    // SpawnEffect.
    for (const Ref<SceneObject>& coin : effectQueueCoin)
        if (SceneObject* copy = coin.get())
            if (auto* rect = copy->GetComponent<RectTransform>())
                rect->anchored_position = canvas_point;
    // The time limit of the hold is in real time, so the flight must use that clock too; on slowed
    // game time the hold could end before the coins land.
    world().timers().After(
        *this, kFlyDelay, [this, collectedPos, canvas_point] { Fly(collectedPos, canvas_point); },
        TimeMode::Real);
}

void PanelMoney::Fly(Vec3 collectedPos, Vec2 canvas_point) {
    for (int32_t i = 0; i < maxClone && !effectQueueCoin.empty(); ++i) {
        Ref<SceneObject> coin = effectQueueCoin.front();
        effectQueueCoin.pop_front();
        SceneObject* copy = coin.get();
        if (!copy) continue;
        copy->SetActive(true);
        Random& random = world().random();
        const float dx = random.Range(-distance, distance);
        const float dy = random.Range(-distance, distance);
        const Vec3 scatter = collectedPos + Vec3{dx, dy, 0};
        // The same draw serves both spaces: a dx of 0.5 moves a scene copy by 0.5 and an interface
        // copy by 45 units.
        const Vec2 canvas_scatter = canvas_point + Vec2{dx, dy} * kScatterUnits;
        // Copies leave one after another: the fourth, i = 3, starts 0.15 seconds after the first.
        Launch(coin, scatter, canvas_scatter, static_cast<float>(i) * kStagger);
    }
}

std::size_t PanelMoney::PoolIndex(const Ref<SceneObject>& coin) const {
    for (std::size_t i = 0; i < pool_.size(); ++i)
        if (pool_[i].object == coin) return i;
    return 0;
}

// A copy in the interface springs out to its scatter point and bows up into the icon; a copy
// outside one moves its transform the same way in straight lines. The random draws are the
// same either way.
void PanelMoney::Launch(const Ref<SceneObject>& coin, Vec3 scatter, Vec2 canvas_scatter,
                        float delay) {
    world().timers().After(
        *this, delay,
        [this, coin, scatter, canvas_scatter] {
            // The copy may have been destroyed during the delay, so the handle is read again here.
            SceneObject* copy = coin.get();
            if (!copy) return;
            Tweens& tweens = world().tweens();
            auto to_icon = [this, coin] {
                const float seconds = world().random().Range(minDuration, maxDuration);
                ArcToIcon(coin, seconds);
            };
            if (auto* rect = copy->GetComponent<RectTransform>()) {
                pool_[PoolIndex(coin)].start = canvas_scatter;
                tweens.AnchorPos(*rect, canvas_scatter, kScatterSeconds)
                    .SetUpdate(TimeMode::Real)
                    .OnComplete(to_icon);
                return;
            }
            tweens.Move(copy->transform(), scatter, kScatterSeconds)
                .SetUpdate(TimeMode::Real)
                .OnComplete(to_icon);
        },
        TimeMode::Real);
}

void PanelMoney::ArcToIcon(const Ref<SceneObject>& coin, float seconds) {
    SceneObject* flying = coin.get();
    if (!flying) return;
    SceneObject* icon = Coin.get();
    Tweens& tweens = world().tweens();
    auto* rect = flying->GetComponent<RectTransform>();
    if (!rect) {
        // Without an icon the copy stays in place for the same time, so Landed still counts it and
        // frees it.
        const Vec3 target = icon ? icon->transform().position() : flying->transform().position();
        tweens.Move(flying->transform(), target, seconds)
            .SetEase(easeType)
            .SetUpdate(TimeMode::Real)
            .OnComplete([this, coin] { Landed(coin); });
        return;
    }
    // The tween keeps the index, not a reference, because the pool may grow during the flight and
    // move its entries.
    const std::size_t index = PoolIndex(coin);
    PooledCoin& flight = pool_[index];
    flight.start = rect->anchored_position;
    // The icon's place is read once, at the start of the flight; a coin does not follow an icon
    // that moves later.
    flight.end = icon ? PanelPointOf(*icon) : flight.start;
    const Vec2 way = flight.end - flight.start;
    const float length = std::sqrt(way.x * way.x + way.y * way.y);
    // For a way of 200 units the control point lies 70 above the midpoint, which lifts the middle
    // of the curve by 35.
    flight.bend = (flight.start + flight.end) * 0.5f + Vec2{0, kBow * length};
    // Easing acts on t, so it changes the speed along the curve and not its shape.
    tweens
        .Value(*rect, 0, 1, seconds,
               [this, index](float t) {
                   PooledCoin& at = pool_[index];
                   if (SceneObject* copy = at.object.get())
                       if (auto* moving = copy->GetComponent<RectTransform>())
                           moving->anchored_position = Bezier(at.start, at.bend, at.end, t);
               })
        .SetEase(easeType)
        .SetUpdate(TimeMode::Real)
        .OnComplete([this, coin] { Landed(coin); });
}

void PanelMoney::Landed(const Ref<SceneObject>& coin) {
    // Counted before the copy is checked, so a copy destroyed by now still moves the short text
    // on.
    CoinHome();
    if (SceneObject* done = coin.get()) {
        done->SetActive(false);
        // Only interface copies make the icon swell: a scene copy lands nowhere on screen.
        if (done->GetComponent<RectTransform>())
            if (SceneObject* icon = Coin.get()) {
                Transform& t = icon->transform();
                // Coins can land faster than a swell of 0.15 seconds ends. The running tween is
                // stopped first, or it would pull against the new one. The icon settles at scale
                // 1, so that must be its rest scale.
                world().tweens().Kill(*icon);
                t.set_local_scale(Vec3::One() * kLandScale);
                world().tweens().Scale(t, 1.0f, kLandSeconds).SetUpdate(TimeMode::Real);
            }
    }
    Release(coin);
}

}  // namespace mf
