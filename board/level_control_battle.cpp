// The battle: its start, the reinforcement paid by a video, the deaths and the decision.
#include <limits>

#include "board/grid_selection.h"
#include "board/level_control.h"
#include "board/level_ui.h"
#include "board/tutorial_guide.h"
#include "combat/ally.h"
#include "combat/enemy.h"
#include "feedback/noti_popup.h"
#include "feedback/sound_control.h"
#include "platform/ads.h"
#include "platform/camera.h"
#include "platform/scene_object.h"
#include "platform/text.h"
#include "platform/world.h"
#include "screens/panel_money.h"

namespace mf {

void LevelControl::StartBattle() {
    if (TutorialGuide* guide = tutorial.get(); guide && !guide->CompleteTutorial()) {
        Notice("Follow the hand instructions");
        return;
    }
    if (allies.empty()) {
        Notice("Drop an ally");
        return;
    }
    // Lists may change while units start (nothing here adds or removes, but stay safe).
    for (std::size_t i = 0; i < allies.size(); ++i)
        if (Ally* ally = allies[i].get()) ally->StartAttack();
    for (std::size_t i = 0; i < enemies.size(); ++i)
        if (Enemy* enemy = enemies[i].get()) enemy->StartAttack();
    SetActive(start_ui, false);
    SetActive(btn_ally_in_battle, true);
    if (GridSelection* board = grid.get()) board->StartFight();
    if (Camera* camera = Camera::main(world())) {
        Transform& t = camera->transform();
        world().tweens().Move(t, kBattleCameraPosition, kBattleCameraSeconds);
        world().tweens().Rotate(t, kBattleCameraEuler, kBattleCameraSeconds);
    }
}

void LevelControl::AddAllyInBattle() {
    // A dead ally's cell stays taken: the fallen body still lies there.
    std::vector<SceneObject*> free = FreeCells();
    std::erase_if(free, [&](SceneObject* cell) { return board.Fallen(CellIndex(cell)); });
    if (free.empty()) {
        // Say why nothing comes, in the words of the shop's own full-board notice.
        const SceneObject* notice = txt_all_positio_filled.get();
        const Text* words = notice ? notice->GetComponent<Text>() : nullptr;
        Notice(words && !words->text.empty() ? std::string_view(words->text)
                                             : std::string_view("All positions are filled"));
        return;
    }
    AdsFacade* ads = world().services().Find<AdsFacade>();
    if (!ads) {
        Notice("Try again");
        return;
    }
    std::vector<Ref<SceneObject>> kept(free.begin(), free.end());
    // The answer may come after this level is gone; it then does nothing.
    Ref<LevelControl> self(this);
    ads->ShowRewardedVideo(
        [self, kept] {
            LevelControl* level = self.get();
            if (level == nullptr) return;
            const std::vector<SceneObject*> cells = level->StillFree(kept);
            if (cells.empty()) return;
            if (kept.size() == 1) level->deactiveIfAllPositionFilled();
            level->SpawnAlly(*level->PickCell(cells), evolution::e1, animal_type::animal, true,
                             true);
        },
        [self] {
            if (LevelControl* level = self.get()) level->Notice("Try again");
        },
        "buy_ally_in_battle");
}

// The roster tells the removal that leaves a side empty, before the unit joins the dead:
// the first such removal decides the level, later ones only change the lists.
void LevelControl::OnLastAllyRemoved() {
    if (winstatus != winstatus::none) return;
    winstatus = winstatus::lose;
    SetActive(btn_ally_in_battle, false);
    for (std::size_t i = 0; i < enemies.size(); ++i)
        if (Enemy* enemy = enemies[i].get()) enemy->Victory();
    world().timers().After(*this, kOutcomeSeconds, [this] { EndLevel(false); });
}

void LevelControl::OnLastEnemyRemoved() {
    if (winstatus != winstatus::none) return;
    winstatus = winstatus::win;
    SetActive(btn_ally_in_battle, false);
    for (std::size_t i = 0; i < allies.size(); ++i)
        if (Ally* ally = allies[i].get()) ally->Victory();
    world().timers().After(*this, kWinEffectSeconds, [this] {
        if (ParticleEffect* effect = win_par.get()) effect->Play();
    });
    world().timers().After(*this, kOutcomeSeconds, [this] { EndLevel(true); });
}

void LevelControl::EndLevel(bool won) {
    if (Popup* screen = win_popup.get()) screen->Show(won);
    if (won)
        SoundControl::Play(&SoundControl::win, 0.8f);
    else
        SoundControl::Play(&SoundControl::lose, 0.7f);
}

// Every hit on a living enemy pays at once: the level's total and the balance, which the
// frame's commit makes durable with the rest of that frame.
void LevelControl::EarnCoins(int32_t coins) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    coin = coins > 0 && coin > kMax - coins ? kMax : coin + coins;
    PlayerProfile player = profile();
    player.AddCoin(coins);
    if (PanelMoney* panel = panel_money.get()) panel->CountCoin(player.coin());
}

}  // namespace mf
