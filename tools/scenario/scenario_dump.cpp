#include "tools/scenario/scenario_runner.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "board/grid_selection.h"
#include "board/level.h"
#include "board/level_view.h"
#include "board/tutorial.h"
#include "engine/doubles/recording_url_opener.h"
#include "feedback/noti_popup.h"
#include "feedback/sound_control.h"
#include "framework/scene_data.h"
#include "platform/canvas.h"
#include "platform/log.h"
#include "platform/model_view.h"
#include "platform/rect_transform.h"
#include "platform/text.h"
#include "tools/scenario/game_view.h"
#include "tools/scenario/level_units.h"
#include "tools/scenario/scenario_names.h"

// The runner's `dump`: the state of the game as one line of JSON (see docs/scenarios.md).

namespace mf {
using game_view::CellOf;
using game_view::OpenScreens;
using scenario_names::KindName;
using scenario_names::TierName;
using scenario_names::WinstatusName;

namespace {

using Json = nlohmann::ordered_json;

Json ProfileJson(const KeyValueStore& store) {
    Json profile = Json::object();
    for (const KeyValueStore::Entry& entry : store.Entries()) {
        if (entry.is_int)
            profile[entry.key] = entry.int_value;
        else
            profile[entry.key] = entry.string_value;
    }
    return profile;
}

// [x, z] on the field, to the millimetre: the last digits of a float say nothing to a reader
// (the step hash compares exact bits).
Json FieldPosition(const Component& unit) {
    Vec3 at = unit.object().transform().position();
    auto mm = [](float v) { return std::round(static_cast<double>(v) * 1e3) / 1e3; };
    return Json::array({mm(at.x), mm(at.z)});
}

Json LevelJson(const World& world) {
    const LevelControl* level = LevelView::Of(world).get();
    if (!level || level->loaded_level() < 0) return nullptr;
    Json allies = Json::array();
    ForEachAlly(*level, [&](const Ally& ally) {
        allies.push_back(Json{{"kind", KindName(ally.animalType)},
                              {"tier", TierName(ally.evolution)},
                              {"grid", CellOf(*level, ally)},
                              {"hp", CurrentHp(ally)},
                              {"pos", FieldPosition(ally)},
                              {"state", UnitState(ally)}});
    });
    Json enemies = Json::array();
    ForEachEnemy(*level, [&](const Enemy& enemy) {
        enemies.push_back(Json{{"kind", KindName(enemy.animalType)},
                               {"tier", TierName(enemy.evolution)},
                               {"hp", CurrentHp(enemy)},
                               {"pos", FieldPosition(enemy)},
                               {"state", UnitState(enemy)}});
    });
    Text* caption = level->txt_level.get();
    return Json{{"index", level->loaded_level()},
                {"caption", caption ? caption->text : ""},
                {"winstatus", WinstatusName(level->winstatus)},
                {"coin", level->coin},
                {"price_animal", level->price_animal},
                {"price_human", level->price_human},
                {"allies", allies},
                {"enemies", enemies}};
}

Json AdsJson(ScriptedAdSdk& ads) {
    Json requests = Json::array();
    for (const ScriptedAdSdk::Request& request : ads.TakeRequests()) {
        switch (request.kind) {
            case ScriptedAdSdk::Kind::Rewarded:
                requests.push_back(Json{{"kind", "rewarded"}, {"where", request.where}});
                break;
            case ScriptedAdSdk::Kind::Interstitial:
                requests.push_back(Json{{"kind", "interstitial"}});
                break;
            case ScriptedAdSdk::Kind::Banner:
                requests.push_back(Json{{"kind", "banner"}});
                break;
        }
    }
    return requests;
}

// The events sent since the last dump, each with its parameters in the order sent.
Json AnalyticsJson(RecordingAnalytics& record) {
    Json events = Json::array();
    for (const RecordingAnalytics::Event& event : record.Take()) {
        Json params = Json::object();
        for (const AnalyticsParam& param : event.params) {
            if (const double* number = std::get_if<double>(&param.value))
                params[param.name] = *number;
            else
                params[param.name] = std::get<std::string>(param.value);
        }
        events.push_back(Json{{"event", event.name}, {"params", params}});
    }
    return events;
}

// The class names of the open screens, in scene order.
// Names from the outermost canvas above the object down to it, '/' between them (from its
// root object when no canvas is above it): "Canvas/panel/check".
std::string InterfacePath(const SceneObject& object) {
    std::vector<const SceneObject*> chain;
    for (const SceneObject* at = &object; at; at = at->parent()) chain.push_back(at);
    std::size_t top = chain.size() - 1;
    for (std::size_t i = chain.size(); i-- > 0;) {
        if (chain[i]->GetComponent<Canvas>()) {
            top = i;
            break;
        }
    }
    std::string path = chain[top]->name();
    for (std::size_t i = top; i-- > 0;) path += "/" + chain[i]->name();
    return path;
}

// The scene sound player's players as they are now, in their scene order: muting applies at
// once, also to what a player still sounds, so it shows here even when nothing is played.
// Then the host's music: whether the loop plays and why (docs/scenarios.md).
Json AudioJson(const RecordedAudio& audio) {
    Json players = Json::array();
    if (const SoundControl* sound = SoundControl::instance.get())
        for (const Ref<AudioSource>& source : sound->sound_sources)
            if (const AudioSource* player = source.get())
                players.push_back(Json{{"volume", player->volume}, {"mute", player->mute}});
    const RecordedAudio::Music& music = audio.music();
    Json clip = music.clip.empty() ? Json(nullptr) : Json(music.clip);
    return Json{{"players", players},
                {"music", Json{{"playing", music.playing()},
                               {"why", music.why()},
                               {"clip", clip},
                               {"volume", music.volume},
                               {"starts", music.starts}}}};
}

// The 3D scene as a player sees it: the map shown, and whether and where the gift lies on
// the screen (the centre of the box a tap opens it with), so that a script can tap it.
Json WorldJson(World& world) {
    const LevelControl* level = LevelView::Of(world).get();
    const Level* scenery = level ? level->levelobj.get() : nullptr;
    const GridSelection* board = level ? level->grid.get() : nullptr;
    const SceneObject* gift = board ? board->reward.get() : nullptr;
    const bool visible = gift && gift->active_in_hierarchy();
    Json screen = nullptr;
    auto px = [](float v) { return std::round(static_cast<double>(v) * 100) / 100; };
    if (std::optional<Vec2> at = game_view::GiftScreenPoint(world))
        screen = Json::array({px(at->x), px(at->y)});
    return Json{{"map", scenery ? scenery->shown_map() : -1},
                {"gift_visible", visible},
                {"gift_screen", screen}};
}

Json UiJson(World& world) {
    std::vector<std::string> visible, objects;
    Json texts = Json::object();
    Json toast = nullptr;
    for (RectTransform* rect : world.FindComponents<RectTransform>()) {
        const std::string& name = rect->object().name();
        if (name.empty()) continue;
        visible.push_back(name);
        objects.push_back(InterfacePath(rect->object()));
    }
    std::sort(visible.begin(), visible.end());
    visible.erase(std::unique(visible.begin(), visible.end()), visible.end());
    std::sort(objects.begin(), objects.end());
    // Every named text, shown or not: the first of a name in scene order.
    for (Text* text : world.FindComponents<Text>(true)) {
        const std::string& name = text->object().name();
        if (!name.empty() && !texts.contains(name)) texts[name] = text->text;
    }
    if (NotiPopup* noti = world.FindComponent<NotiPopup>()) {
        if (Text* text = noti->txtNoti.get())
            toast = Json{{"text", text->text}, {"success", text->color == noti->successColor}};
    }
    // The 3D models the interface shows now, by their objects' paths: what each one is, and
    // whether it shows as a dark shape.
    Json models = Json::array();
    std::vector<std::pair<std::string, const ModelView*>> shown;
    for (const ModelView* model : world.ActiveComponents<ModelView>())
        shown.emplace_back(InterfacePath(model->object()), model);
    std::sort(shown.begin(), shown.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [path, model] : shown)
        models.push_back(Json{{"object", path},
                              {"model", model->model},
                              {"silhouette", model->silhouette},
                              {"mesh", model->mesh != nullptr}});
    return Json{{"visible", visible}, {"texts", texts},     {"popups", OpenScreens(world)},
                {"toast", toast},     {"objects", objects}, {"models", models}};
}

// The splash scene's loader, where one is: whether its loading screen shows, and its caption.
Json LoaderJson(World& world) {
    SceneData* loader = world.FindComponent<SceneData>();
    if (!loader) return nullptr;
    const SceneObject* screen = loader->content.get();
    const Text* caption = loader->txtLoading.get();
    return Json{{"shown", screen != nullptr && screen->active_in_hierarchy()},
                {"caption", caption ? caption->text : std::string()}};
}

// What the tutorial shows: its arrows, the button its hand points at, and whether the battle
// may start. A scene without a guide reads as a finished tutorial.
Json TutorialJson(World& world) {
    Tutorial* tutorial = world.FindComponent<Tutorial>();
    if (!tutorial)
        return Json{
            {"arrow_move", false}, {"arrow_merge", false}, {"hand", nullptr}, {"complete", true}};
    const std::string hand = tutorial->ShownHand();
    return Json{{"arrow_move", tutorial->ArrowMoveShown()},
                {"arrow_merge", tutorial->ArrowMergeShown()},
                {"hand", hand.empty() ? Json(nullptr) : Json(hand)},
                {"complete", tutorial->CompleteTutorial()}};
}

}  // namespace

std::string ScenarioRunner::Dump() {
    World& world = host_.world();
    Json dump;
    dump["frame"] = world.time().frame();
    // Rounded to the microsecond: float frame times summed would show noise in the last digits.
    dump["time"] = std::round(world.time().time() * 1e6) / 1e6;
    dump["scene_loads"] = world.scene_load_count();
    dump["scene"] = world.scene_index();
    dump["loader"] = LoaderJson(world);
    dump["profile"] = ProfileJson(store_);
    dump["level"] = LevelJson(world);
    dump["ui"] = UiJson(world);
    // The banner is the ad network's, not the scene's: the SDK's record says whether it is up.
    dump["ui"]["banner"] = Json{{"shown", host_.banner_shown()}};
    dump["world"] = WorldJson(world);
    dump["tutorial"] = TutorialJson(world);
    Json sounds = Json::array();
    const RecordedAudio& audio = host_.audio();
    // Counted over every clip played: records older than the audio keeps are gone.
    for (std::size_t i = std::max(sounds_dumped_, audio.dropped()); i < audio.total(); ++i) {
        const RecordedAudio::Played& played = audio.played()[i - audio.dropped()];
        sounds.push_back(Json{{"clip", played.clip},
                              {"volume", played.volume},
                              {"muted", played.muted},
                              {"frame", played.frame}});
    }
    sounds_dumped_ = audio.total();
    dump["sounds"] = sounds;
    dump["audio"] = AudioJson(host_.audio());
    dump["ads"] = AdsJson(host_.ads());
    dump["analytics"] = AnalyticsJson(host_.analytics().record());
    Json hook = Json::array();
    for (const HookLog::Event& e : hook_log_.events)
        hook.push_back(Json{{"event", e.event}, {"key", e.key}, {"value", e.value}});
    hook_log_.events.clear();
    dump["hook"] = hook;
    Json opened = Json::array();
    if (RecordingUrlOpener* urls = host_.url_record())
        for (std::string& address : urls->TakeOpened()) opened.push_back(std::move(address));
    dump["opened"] = opened;
    // The topics the device is subscribed to, in the order it joined them.
    dump["topics"] = host_.messaging().topics();
    // A scripted outcome waits for the request it was written for, and no longer: one left
    // over now would answer an unrelated later request.
    if (const int dropped = host_.ads().DropUnusedOutcomes(); dropped > 0)
        log::Info("ad: {} scripted outcome(s) no request used, dropped at the dump", dropped);
    // A stored text may hold any bytes: invalid UTF-8 is written as U+FFFD instead of throwing.
    return dump.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace mf
