// The headless host's logs keep their newest entries only, and the scenario dump still shows
// exactly what happened since the last dump: never an entry twice, never one from before it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "engine/headless_host.h"
#include "engine/memory_store.h"
#include "platform/audio_source.h"
#include "platform/world.h"
#include "scene/game_scene.h"
#include "tools/scenario/scenario_runner.h"

namespace mf {
namespace {

struct Between {
    const char* name;
    int played;  // clips played before the dump
};

class BoundedSounds : public testing::TestWithParam<std::vector<Between>> {};

// Each clip is played at a volume that numbers it, so a dump tells which ones it shows.
TEST_P(BoundedSounds, TheDumpShowsTheNewestSoundsSinceTheLastDumpInOrder) {
    SceneRegistry scenes;
    RegisterScenes(scenes);
    MemoryStore store;
    HeadlessHost host(scenes);
    std::ostringstream out;
    ScenarioRunner runner(host, store, out);
    AudioClip clip{"coin", 0.4f};
    AudioSource* source = nullptr;
    {
        World::BuildScope scope(host.world());
        source = &host.world().CreateObject("player").AddComponent<AudioSource>();
    }
    int numbered = 0;
    for (const Between& between : GetParam()) {
        SCOPED_TRACE(between.name);
        const int first_new = numbered + 1;
        for (int i = 0; i < between.played; ++i) {
            source->volume = static_cast<float>(++numbered);
            host.audio().PlayOneShot(*source, clip);
        }
        out.str("");
        ASSERT_EQ(runner.RunLine("dump"), "");
        const nlohmann::json sounds = nlohmann::json::parse(out.str())["sounds"];
        // All of them while they fit in what the audio keeps; the newest half of that at least.
        ASSERT_GE(sounds.size(), std::min<std::size_t>(between.played, RecordedAudio::kKept / 2));
        for (std::size_t i = 0; i < sounds.size(); ++i) {
            const int number = static_cast<int>(sounds[i]["volume"].get<double>());
            EXPECT_EQ(number, numbered - static_cast<int>(sounds.size() - 1 - i));
            EXPECT_GE(number, first_new);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Dumps, BoundedSounds,
    testing::Values(std::vector<Between>{{"a few", 3}, {"none", 0}, {"a few more", 5}},
                    std::vector<Between>{{"past the bound at once", 5000}, {"a few after", 4}},
                    std::vector<Between>{{"close to the bound", 4000},
                                         {"over it", 200},
                                         {"far past it", 9000},
                                         {"one", 1}}));

}  // namespace
}  // namespace mf
