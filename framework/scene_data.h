#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "framework/event_handler.h"
#include "framework/singleton_behaviour.h"
#include "platform/ref.h"
#include "platform/routine.h"
#include "platform/text.h"

namespace mf {

// Build indices of the scenes.
enum class SceneEnum : int32_t {
    Splash = 0,
    Home = 1,
    Ingame = 2,
};

// The splash scene's loader: stays across scene loads, waits three seconds after it starts,
// then loads the home scene in the background with its caption counting the progress, and
// lets the new scene in once the load is complete. On the bus it handles LoadScene.
class SceneData final : public SingletonBehivour<SceneData> {
public:
    static constexpr float kSplashSeconds = 3;

    // The loading screen, shown during a load.
    Ref<SceneObject> content;
    Ref<Text> txtLoading;

    // Starts the load of scene s.
    void LoadScene(SceneEnum s);
    Routine IELoadscene(int32_t index);

    // "Loading 45%" for 0.456: the progress in whole percent, rounded down.
    static std::string LoadingCaption(float progress);

protected:
    std::span<const EventHandler> event_handlers() const override;
    void OnStart() override;

private:
    Routine SplashThenHome();
    void SetCaption(const std::string& caption);
};

}  // namespace mf
