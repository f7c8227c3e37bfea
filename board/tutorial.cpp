#include "board/tutorial.h"

#include "board/grid_selection.h"
#include "board/level_control.h"
#include "data/player_profile.h"
#include "platform/key_value_store.h"
#include "platform/scene_object.h"
#include "platform/world.h"
#include "screens/panel_money.h"

namespace mf {
namespace {

void Show(const Ref<SceneObject>& object, bool active) {
    if (SceneObject* o = object.get()) o->SetActive(active);
}

bool Shown(const Ref<SceneObject>& object) {
    const SceneObject* o = object.get();
    return o && o->active_self();
}

}  // namespace

void Tutorial::SetBtns(Ref<SceneObject> buy_human, Ref<SceneObject> not_buy_human,
                       Ref<SceneObject> buy_animal, Ref<SceneObject> not_buy_animal) {
    btn_buy_human = buy_human;
    btn_not_huy_human = not_buy_human;
    btn_buy_animal = buy_animal;
    btn_not_buy_animal = not_buy_animal;
}

void Tutorial::LoadLevel(int32_t level_index) {
    Show(arrow_merge, false);
    PlayerProfile player = profile();
    if (level_index == 1) {
        if (player.animal_level() != 1) return;
        HideFourButtons();
        BeginLesson();
        ShowHandLater(btn_buy_animal);
        return;
    }
    if (level_index != 0) return;
    if (player.coin() <= 0) {
        HideFourButtons();
        return;
    }
    if (player.human_spawn_count() != 0) return;
    HideFourButtons();
    BeginLesson();
    // Whatever the lost battle paid, the lesson needs exactly one human's worth.
    player.set_coin(kLessonCoins);
    LevelControl* control = level ? level.get() : LevelControl::instance.get();
    if (PanelMoney* panel = control ? control->panel_money.get() : nullptr) {
        panel->CountCoin(kLessonCoins);
        panel->Effect(object());
    }
    ShowHandLater(btn_buy_human);
}

void Tutorial::OnClickBuyHuman() {
    Show(fade_button, false);
    HideHand(btn_buy_human);
    StartRoutine(ShowArrowLater(true));
}

void Tutorial::OnClickBuyAnimal() {
    Show(fade_button, false);
    HideHand(btn_buy_animal);
    StartRoutine(ShowArrowLater(false));
}

void Tutorial::OnMerge() {
    Show(arrow_merge, false);
    // A board kept from an earlier try can hold the second lesson's pair already: merged
    // before the purchase the hand asks for, the lesson is learnt, so the hand and the dim go
    // with it rather than stay until some later purchase. (The first lesson teaches buying an
    // archer; a merge there leaves its hand up.)
    const PlayerProfile player = profile();
    if (lesson_ && player.level_unlock() == 1 && player.animal_level() != 1) {
        world().timers().Cancel(hand_timer_);
        Show(fade_button, false);
        HideHand(btn_buy_animal);
    }
    EndLesson();
}

void Tutorial::OnMoveAlly() {
    Show(arrow_move_animal, false);
    EndLesson();
}

// Only a visible arrow holds this back: it is also true while a hand is up or an arrow is still
// waiting.
bool Tutorial::CompleteTutorial() const {
    return !Shown(arrow_merge) && !Shown(arrow_move_animal);
}

// Null for an unset or childless button. Otherwise the last child is taken unchecked, so the hand
// must stay last in the scene.
SceneObject* Tutorial::Hand(const Ref<SceneObject>& button) {
    SceneObject* b = button.get();
    if (!b || b->child_count() == 0) return nullptr;
    return &b->child(b->child_count() - 1);
}

std::string Tutorial::ShownHand() const {
    for (const Ref<SceneObject>* button : {&btn_buy_human, &btn_buy_animal}) {
        SceneObject* hand = Hand(*button);
        if (hand && hand->active_in_hierarchy()) return (*button)->name();
    }
    return {};
}

bool Tutorial::ArrowMoveShown() const {
    return Shown(arrow_move_animal);
}

bool Tutorial::ArrowMergeShown() const {
    return Shown(arrow_merge);
}

PlayerProfile Tutorial::profile() const {
    return PlayerProfile(world().services().Get<KeyValueStore>());
}

// Zero without a level, which matches neither arrow's count, so no arrow shows.
std::size_t Tutorial::AllyCount() const {
    LevelControl* control = level ? level.get() : LevelControl::instance.get();
    return control ? control->allies.size() : 0;
}

// The first level's move may go onto one cell only (LevelControl::FirstLevelRefuses). A unit
// moved there before the lesson leaves no move to make: an arrow then could never be followed
// and would hold the battle for good.
bool Tutorial::MoveCellFree() const {
    const LevelControl* control = level ? level.get() : LevelControl::instance.get();
    return control == nullptr || control->board.Free(GridSelection::kFirstLevelMoveCell);
}

void Tutorial::HideFourButtons() {
    for (const Ref<SceneObject>* button :
         {&btn_buy_human, &btn_not_huy_human, &btn_buy_animal, &btn_not_buy_animal})
        Show(*button, false);
}

void Tutorial::BeginLesson() {
    lesson_ = true;
    Show(ad_offers, false);
}

void Tutorial::EndLesson() {
    if (!lesson_ || !CompleteTutorial()) return;
    lesson_ = false;
    Show(ad_offers, true);
}

void Tutorial::ShowHandLater(Ref<SceneObject> button) {
    // One hand at a time: a second lesson set-up replaces a hand still waiting.
    world().timers().Cancel(hand_timer_);
    hand_timer_ = world().timers().After(
        *this, kHandDelay,
        [this, button] {
            Show(fade_button, true);
            // LoadLevel hid all four buttons, so the one to press has to come back along with its
            // hand.
            Show(button, true);
            if (SceneObject* hand = Hand(button)) hand->SetActive(true);
        },
        TimeMode::Real);
}

void Tutorial::HideHand(const Ref<SceneObject>& button) {
    if (SceneObject* hand = Hand(button)) hand->SetActive(false);
}

Routine Tutorial::ShowArrowLater(bool move_arrow) {
    co_await WaitSeconds{kArrowDelay};
    PlayerProfile player = profile();
    if (move_arrow) {
        if (player.level_unlock() == 0 && AllyCount() == 2 && MoveCellFree())
            Show(arrow_move_animal, true);
    } else if (player.level_unlock() == 1 && player.animal_level() == 1 && AllyCount() == 3) {
        Show(arrow_merge, true);
    }
    // No arrow to follow: the lesson ends with the purchase.
    EndLesson();
}

}  // namespace mf
