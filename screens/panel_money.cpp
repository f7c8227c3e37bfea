/*
 * Writes a coin amount to two texts and flies coins into an icon; the two jobs run independently.
 * CountCoin starts a routine that moves the texts towards a total. Effect goes through Animated,
 * SpawnEffect, Fly and Launch, which take copies from the pool, queue them, and send them off one
 * after another. A copy stays busy from TakeFreeCoin until its last move ends, or until a new
 * burst replaces it before it flew.
 */
#include "screens/panel_money.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "data/player_profile.h"
#include "feedback/sound_control.h"
#include "platform/key_value_store.h"
#include "platform/scene_object.h"
#include "platform/world.h"
#include "screens/utils.h"

namespace mf {
namespace {

constexpr float kCountWait = 0.01f;
constexpr float kFlyDelay = 0.2f;
constexpr float kStagger = 0.05f;
constexpr float kScatterSeconds = 0.2f;

void WriteDigits(Text& text, int64_t value) {
    // The longest int64_t takes 20 characters with its sign, so to_chars has room for any value
    // and its error code needs no test.
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    text.set_text(std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
}

}  // namespace

void PanelMoney::OnCreate() {
    StartRoutine(InitNextFrame());
}

Routine PanelMoney::InitNextFrame() {
    // The balance is read a frame after creation, so a value stored during the creation frame is
    // still picked up.
    co_await NextFrame{};
    Init();
}

void PanelMoney::Init() {
    if (currency != mf::currency::coin) return;
    int32_t coins = PlayerProfile(world().services().Get<KeyValueStore>()).coin();
    // This text must hold plain digits because ShownValue parses it back: "12K" would be read as
    // 12.
    if (Text* text = txtCoin.get()) WriteDigits(*text, coins);
    if (Text* text = txtCoinFake.get()) text->set_text(Utils::GetNumberAroundString(coins));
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
    // The first band the difference reaches decides, so the table must stay sorted from the
    // largest down. A difference of 2,500 passes the 10,000 band and gets 200; one below 10 gets
    // 1.
    for (const Band& band : kBands)
        if (diff >= band.from) return band.step;
    return 1;
}

Routine PanelMoney::IECountCoin(int64_t totalValue) {
    // Counts from what the text shows, not from the stored balance, so a caller can store the new
    // balance first and then ask for the count.
    int64_t value = ShownValue();
    // Single precision as designed; compared as a float so huge gaps cannot overflow.
    float diff = std::fabs(static_cast<float>(totalValue) - static_cast<float>(value));
    // Chosen once from the whole gap and kept to the end: from 0 to 2,500 the text moves by 200
    // twelve times and then by the last 100.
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
    // When the shown value already equals the target the loop never runs, and this is the only
    // write.
    Show(value);
}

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
    if (Text* text = txtCoinFake.get()) text->set_text(Utils::GetNumberAroundString(value));
}

void PanelMoney::Effect(Vec3 posCollect) {
    if (SoundControl* sound = SoundControl::instance.get()) sound->PlayShot(sound->coin, 0.7f);
    Animated(posCollect);
}

SceneObject* PanelMoney::TakeFreeCoin() {
    for (PooledCoin& coin : pool_) {
        if (!coin.busy && coin.object) {
            coin.busy = true;
            return coin.object.get();
        }
    }
    // A template with neither a build nor a name gives nothing to copy; the null ends the burst in
    // SpawnEffect with the copies it has so far.
    if (!coin_template.build && coin_template.name.empty()) return nullptr;
    SceneObject& made = world().Instantiate(coin_template, &object());
    // Enters the pool already busy, so the next call of the same burst cannot hand it out again.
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
        // The new burst takes its copies while those of the old queue are still busy. No copy can
        // be in both, so the release below frees none that the new burst holds.
        SceneObject* coin = TakeFreeCoin();
        if (!coin) break;
        coin->transform().set_position(pos);
        coin->SetActive(false);
        queue.push_back(coin);
    }
    // Copies of a burst that never flew are free again.
    for (const Ref<SceneObject>& old : effectQueueCoin) Release(old);
    effectQueueCoin = std::move(queue);
}

void PanelMoney::Animated(Vec3 collectedPos) {
    SpawnEffect(collectedPos);
    world().timers().After(
        *this, kFlyDelay, [this, collectedPos] { Fly(collectedPos); }, TimeMode::Real);
}

void PanelMoney::Fly(Vec3 collectedPos) {
    // The queue can hold fewer than maxClone copies, or none if an earlier timer has emptied it.
    // Copies taken off it stay busy in the pool until Launch releases them.
    for (int32_t i = 0; i < maxClone && !effectQueueCoin.empty(); ++i) {
        Ref<SceneObject> coin = effectQueueCoin.front();
        effectQueueCoin.pop_front();
        SceneObject* copy = coin.get();
        if (!copy) continue;
        copy->SetActive(true);
        Random& random = world().random();
        // A random point in the square that reaches distance to each side of the collected point;
        // the depth is unchanged.
        Vec3 scatter = collectedPos + Vec3{random.Range(-distance, distance),
                                           random.Range(-distance, distance), 0};
        // The first coin leaves at once and the tenth after 9 * 0.05 = 0.45 seconds.
        Launch(coin, scatter, static_cast<float>(i) * kStagger);
    }
}

// Chains a wait, a move out to the scatter point and a move to the icon. Each callback holds a
// reference and asks it again, because the copy may have gone since the step before.
void PanelMoney::Launch(const Ref<SceneObject>& coin, Vec3 scatter, float delay) {
    world().timers().After(
        *this, delay,
        [this, coin, scatter] {
            SceneObject* copy = coin.get();
            if (!copy) return;
            world()
                .tweens()
                .Move(copy->transform(), scatter, kScatterSeconds)
                .SetUpdate(TimeMode::Real)
                .OnComplete([this, coin] {
                    SceneObject* flying = coin.get();
                    SceneObject* icon = Coin.get();
                    if (!flying) return;
                    // Read when the second move starts, so the coin heads for where the icon is by
                    // then. Without an icon it moves to its own place, and still ends hidden and
                    // released.
                    Vec3 target =
                        icon ? icon->transform().position() : flying->transform().position();
                    float seconds = world().random().Range(minDuration, maxDuration);
                    world()
                        .tweens()
                        .Move(flying->transform(), target, seconds)
                        .SetEase(easeType)
                        .SetUpdate(TimeMode::Real)
                        .OnComplete([this, coin] {
                            if (SceneObject* done = coin.get()) done->SetActive(false);
                            Release(coin);
                        });
                });
        },
        TimeMode::Real);
}

}  // namespace mf
