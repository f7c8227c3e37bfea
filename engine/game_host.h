#pragma once

#include <cstdint>
#include <string>

#include "engine/doubles/recorded_audio.h"
#include "engine/doubles/scripted_ad_sdk.h"
#include "engine/host_analytics.h"
#include "engine/local_messaging_client.h"
#include "engine/pointer_input.h"
#include "engine/ui_event_system.h"
#include "platform/math.h"
#include "platform/physics.h"
#include "platform/world.h"

namespace mf {

class FixedClock;
class RecordingUrlOpener;
class ScriptedDevice;

// What a scenario script, a test or a bot drives: a host that steps the game one fixed frame
// at a time. The headless host only steps; the window host also draws each frame and keeps
// its window alive, so a script plays the same in both.
class GameHost {
public:
    virtual ~GameHost() = default;

    virtual World& world() = 0;
    virtual PointerInput& input() = 0;
    virtual UiEventSystem& event_system() = 0;
    virtual Physics& physics() = 0;
    // The ad network's SDK, scripted: the game's facade and mediation layer drive it as they
    // would a real one, and it keeps the log of the game's ad requests.
    virtual ScriptedAdSdk& ads() = 0;
    // Whether the game has the banner up on the SDK it is given (the scripted one here; a
    // window in free play asks the local network).
    virtual bool banner_shown() { return ads().banner_shown(); }
    // Every clip the game played, whether or not a device heard it.
    virtual const RecordedAudio& audio() const = 0;
    // The analytics client the game is given: it keeps every event for the dump.
    virtual HostAnalytics& analytics() = 0;
    // The clock a script may set (`clock`); nullptr where the host reads the device's clock.
    virtual FixedClock* fixed_clock() { return nullptr; }
    // The device a script may set (`network`, `language`); nullptr where the host asks the
    // real device.
    virtual ScriptedDevice* scripted_device() { return nullptr; }
    // The addresses the game asked to open, where the host records them instead of handing
    // them to the system; nullptr where they go to the system.
    virtual RecordingUrlOpener* url_record() { return nullptr; }
    // Events go to analytics.jsonl in this folder too from now on; for a profile on disk.
    void WriteAnalyticsTo(const std::string& data_folder) {
        analytics().WriteToFolder(data_folder, world().time());
    }
    // The messaging client the game is given: the runner's dump reads its topics.
    virtual LocalMessagingClient& messaging() = 0;
    // The device's subscriptions and token live in this folder from now on (read now); for a
    // profile on disk. Before boot, so that the game's first look sees them.
    void KeepMessagingIn(const std::string& data_folder) { messaging().KeepIn(data_folder); }

    // Game seconds per frame; every frame steps exactly this much.
    virtual float frame_seconds() const = 0;
    virtual bool booted() const = 0;
    // Builds the scene the game starts in; the first step boots it if nobody did.
    virtual void Boot(int build_index = 0) = 0;
    virtual void StepFrame() = 0;
    // The pixel size of the screen the game is shown on, from now on, before or after boot:
    // every camera and canvas is kept at it (a window's drawable area, a script's `screen`).
    virtual void SetScreenSize(Vec2 pixels) = 0;

    void StepFrames(int64_t frames);
    // Whole frames until at least this much game time has passed.
    void StepSeconds(double seconds);
};

}  // namespace mf
