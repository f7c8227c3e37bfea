/*
 * Runs scene changes as routines: one waits out the splash and asks for the home scene, the other
 * loads a scene in the background with activation held back until the caption has reached 100%.
 * Both the splash routine and the bus handler go through LoadScene, so they share the same build
 * check and loading screen.
 */
#include "framework/scene_data.h"

#include <cmath>

#include "platform/log.h"
#include "platform/scene_object.h"
#include "platform/world.h"

namespace mf {

std::span<const EventHandler> SceneData::event_handlers() const {
    static const EventHandler table[] = {
        EventHandler::Of<&SceneData::LoadScene>(EventAttribute{EventKey::LoadScene})};
    return table;
}

void SceneData::OnStart() {
    Component::StartRoutine(SplashThenHome());
}

Routine SceneData::SplashThenHome() {
    // Kept across loads first, so that the object running the routine outlives the scene it
    // started in.
    object().KeepAcrossLoads();
    co_await WaitSeconds{kSplashSeconds};
    LoadScene(SceneEnum::Home);
}

void SceneData::LoadScene(SceneEnum s) {
    Component::StartRoutine(IELoadscene(static_cast<int32_t>(s)));
}

std::string SceneData::LoadingCaption(float progress) {
    return "Loading " + std::to_string(static_cast<int>(progress * 100)) + "%";
}

void SceneData::SetCaption(const std::string& caption) {
    if (Text* text = txtLoading.get()) text->set_text(caption);
}

Routine SceneData::IELoadscene(int32_t index) {
    // A build index the build has no scene for would stop the game; the loader says so and
    // stays where it is instead.
    if (!world().HasScene(index)) {
        log::Error("scene loader: the build has no scene {}", index);
        co_return;
    }
    if (SceneObject* screen = content.get()) screen->SetActive(true);
    SceneLoad load = world().LoadSceneAsync(index);
    load.set_allow_activation(false);
    while (true) {
        if (load.done() || load.progress() >= 0.9f) {
            SetCaption("Loading 100%");
            // Gives the full caption a frame before the screen is hidden and the scene let in.
            co_await NextFrame{};
            if (SceneObject* screen = content.get()) screen->SetActive(false);
            load.set_allow_activation(true);
            co_return;
        }
        SetCaption(LoadingCaption(load.progress()));
        co_await NextFrame{};
    }
}

}  // namespace mf
