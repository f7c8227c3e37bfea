#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "board/tutorial_guide.h"
#include "platform/ref.h"
#include "platform/routine.h"
#include "platform/timers.h"

namespace mf {

class LevelControl;
class PlayerProfile;
class SceneObject;

// The guide of the first two levels: a hand on the one shop button to press, a dimming
// overlay with it, then an arrow for the move (first level) or the merge (second level).
// Its state is only what it shows; the profile decides whether a lesson runs, so a lesson
// once done is never shown again.
class Tutorial final : public TutorialGuide {
public:
    Ref<SceneObject> btn_buy_human;
    Ref<SceneObject> btn_not_huy_human;
    Ref<SceneObject> btn_buy_animal;
    Ref<SceneObject> btn_not_buy_animal;
    Ref<SceneObject> fade_button;
    Ref<SceneObject> arrow_merge;
    Ref<SceneObject> arrow_move_animal;
    // The shop's video offers: put away while a lesson runs, since a unit they add lands
    // where the lesson's arrow does not expect one.
    Ref<SceneObject> ad_offers;
    // The level whose allies the arrows count; the published controller when empty.
    Ref<LevelControl> level;

    // Delay before a hand shows, in real time: a paused game still shows the lesson.
    static constexpr float kHandDelay = 0.3f;
    // Delay before an arrow shows, in game time, so the bought unit has landed.
    static constexpr float kArrowDelay = 0.5f;
    // The first human's price, handed to a player who reaches the lesson with other coins.
    static constexpr int32_t kLessonCoins = 2;

    void SetBtns(Ref<SceneObject> btn_buy_human, Ref<SceneObject> btn_not_huy_human,
                 Ref<SceneObject> btn_buy_animal, Ref<SceneObject> btn_not_buy_animal) override;
    void LoadLevel(int32_t level_index) override;
    void OnClickBuyHuman() override;
    void OnClickBuyAnimal() override;
    void OnMerge() override;
    void OnMoveAlly() override;
    bool CompleteTutorial() const override;

    // The hand a buy button carries: its last child, or null.
    static SceneObject* Hand(const Ref<SceneObject>& button);
    // The name of the button whose hand is showing, or empty.
    std::string ShownHand() const;
    bool ArrowMoveShown() const;
    bool ArrowMergeShown() const;

private:
    PlayerProfile profile() const;
    std::size_t AllyCount() const;
    bool MoveCellFree() const;
    void HideFourButtons();
    // From the lesson's start until its move or merge is made, only the lesson's own button
    // and board action are offered.
    void BeginLesson();
    void EndLesson();
    // After the real-time delay: the overlay, the button and its hand.
    void ShowHandLater(Ref<SceneObject> button);
    void HideHand(const Ref<SceneObject>& button);
    Routine ShowArrowLater(bool move_arrow);

    TimerHandle hand_timer_;
    bool lesson_ = false;
};

}  // namespace mf
