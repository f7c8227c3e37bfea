#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "platform/component.h"
#include "platform/easing.h"
#include "platform/math.h"
#include "platform/ref.h"
#include "platform/routine.h"
#include "platform/template.h"
#include "platform/text.h"
#include "screens/currency.h"

namespace mf {

class SceneObject;

// The coin panel: the balance in full and abbreviated. A change counts from the shown value
// to the new one in at most about a hundred quick steps; earned coins burst out around where
// they were earned and fly into the panel's coin icon. It never writes the balance. While a
// burst is on its way, the number the player reads waits for it and then moves on with each
// coin that lands; the count itself keeps its own pace in the plain digits.
class PanelMoney : public Component {
public:
    mf::currency currency = mf::currency::coin;
    Ref<Text> txtCoin;
    Ref<Text> txtCoinFake;
    // The coin icon: what the flying coins look like and where they fly to.
    Ref<SceneObject> Coin;
    // How a copy of the icon is built; the scene sets it next to Coin.
    Template coin_template;
    int32_t maxClone = 10;
    float distance = 1;
    float minDuration = 0.5f;
    float maxDuration = 1;
    Ease easeType = Ease::InBack;
    std::deque<Ref<SceneObject>> effectQueueCoin;

    void Init();
    void CountCoin(int64_t totalValue);
    Routine IECountCoin(int64_t totalValue);
    void Effect(Vec3 posCollect);
    // The burst from where an object shows: an interface element by its rectangle, a scene
    // object where the main camera sees it.
    void Effect(const SceneObject& from);
    void SpawnEffect(Vec3 pos);
    void Animated(Vec3 collectedPos);

    // The count step for a difference between shown and target values.
    static int64_t CountStep(float diff);
    // Whether the number shown waits for a burst's coins to land.
    bool coins_on_way() const { return holding_; }

protected:
    void OnCreate() override;
    void OnFrame() override;

private:
    struct PooledCoin {
        Ref<SceneObject> object;
        bool busy = false;
        // An interface copy's flight, in the panel's own units: from, over, to.
        Vec2 start{};
        Vec2 bend{};
        Vec2 end{};
    };

    Routine InitNextFrame();
    void Show(int64_t value);
    void ShowAbbreviated(int64_t value);
    void HoldForCoins(std::size_t coins);
    void CoinHome();
    int64_t ShownValue() const;
    SceneObject* TakeFreeCoin();
    void Release(const Ref<SceneObject>& coin);
    void EffectFrom(Vec3 posCollect, Vec2 canvas_point);
    void AnimatedFrom(Vec3 collectedPos, Vec2 canvas_point);
    void Fly(Vec3 collectedPos, Vec2 canvas_point);
    void Launch(const Ref<SceneObject>& coin, Vec3 scatter, Vec2 canvas_scatter, float delay);
    void ArcToIcon(const Ref<SceneObject>& coin, float seconds);
    void Landed(const Ref<SceneObject>& coin);
    // Points in the panel's own units (the offset from its centre an interface copy takes).
    Vec2 PanelPointOfScreen(Vec2 screen) const;
    Vec2 PanelPointOf(const SceneObject& object) const;
    Vec2 PanelPointOfWorld(Vec3 world) const;
    std::size_t PoolIndex(const Ref<SceneObject>& coin) const;

    // Copies are reused once hidden; bursts that overlap make more.
    std::vector<PooledCoin> pool_;

    // The abbreviated number as shown, and as it was before a count's step last wrote it, in
    // which frame (a caller counts first and bursts next, in one call).
    int64_t abbreviated_ = 0;
    int64_t before_count_ = 0;
    int64_t count_frame_ = -1;
    // The latest value the count reached.
    int64_t counted_ = 0;
    // A burst under way: the number shown moves from `held_from_` to the count's value in as
    // many steps as coins land. The real time it gives up waiting, should no coin come home.
    bool holding_ = false;
    int64_t held_from_ = 0;
    std::size_t coins_expected_ = 0;
    std::size_t coins_home_ = 0;
    double hold_until_ = 0;
};

}  // namespace mf
