// A long session in one process: the campaign bot plays level after level on a profile on
// disk, the scene reloaded for every try, and nothing the engine or the hosts keep may grow
// with the number of tries: memory, scene objects, routines, timers, tweens, open files and
// the logs the headless host keeps for dumps.
//
// The bot plays a cycle of levels from a profile past the lessons; at the end of the cycle, or
// at a level it loses, the profile is set back to the cycle's start and the scene reloaded, so
// that the same levels come round again and every figure can be compared with the same point
// of an earlier cycle. MF_SOAK_TRIES sets the tries (default 60), MF_SOAK_EVERY how often the
// figures are printed (default 10).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime's allocator interface (GCC ships the function, not its header).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif
#if defined(__EMSCRIPTEN__)
#include <malloc.h>
#endif

#include "data/player_profile.h"
#include "tests/reliability/bot_session.h"
#include "tests/support/temp_folder.h"

// Freed blocks wait in AddressSanitizer's quarantine (256 MB by default) before reuse, which
// reads as growth for the first few hundred megabytes freed: a small one lets the resident
// size settle within the first levels. ASAN_OPTIONS still overrides it.
extern "C" const char* __asan_default_options() {
    return "quarantine_size_mb=16";
}

namespace mf::test {
namespace {

int EnvInt(const char* name, int fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') return fallback;
    const int value = std::atoi(text);
    return value > 0 ? value : fallback;
}

long ResidentKilobytes() {
#if defined(__EMSCRIPTEN__)
    // Under node /proc/self is node's, engine and compiler included: the module's own memory
    // is its linear memory, which grows and never shrinks, as a process's resident set.
    return static_cast<long>(__builtin_wasm_memory_size(0) * 64);
#else
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
#endif
}

// The bytes the program holds on the heap, where the allocator can say (AddressSanitizer's and
// the browser build's can): resident memory also counts freed pages the allocator keeps, this
// only what is live.
long HeapKilobytes() {
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024);
#elif defined(__EMSCRIPTEN__)
    return static_cast<long>(mallinfo().uordblks / 1024);
#else
    return 0;
#endif
}

std::size_t OpenFiles() {
    std::error_code error;
    std::size_t count = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error))
        ++count;
    return count;
}

struct Figures {
    int tries = 0;
    int level_unlock = 0;
    long rss_kb = 0;
    long heap_kb = 0;
    std::size_t objects = 0, routines = 0, timers = 0, tweens = 0, files = 0;
    std::size_t ad_requests = 0, ad_loads = 0, analytics = 0, sounds = 0, hooks = 0;

    static Figures Of(BotSession& game, int tries) {
        World& world = game.host().world();
        ScriptedAdSdk& ads = game.host().ads();
        return {
            .tries = tries,
            .level_unlock = PlayerProfile(game.store()).level_unlock(),
            .rss_kb = ResidentKilobytes(),
            .heap_kb = HeapKilobytes(),
            .objects = world.object_count(),
            .routines = world.routines().running_count(),
            .timers = world.timers().pending_count(),
            .tweens = world.tweens().running_count(),
            .files = OpenFiles(),
            .ad_requests = ads.requests().size(),
            .ad_loads = ads.load_times(AdRequestKind::Rewarded).size() +
                        ads.load_times(AdRequestKind::Interstitial).size(),
            .analytics = game.host().analytics().record().events().size(),
            .sounds = game.host().audio().played().size(),
            .hooks = game.runner().hook_events_kept(),
        };
    }
    void Print() const {
        std::printf(
            "soak: try %4d level_unlock %3d  rss %7.1f MB  heap %6.1f MB  objects %4zu  routines "
            "%3zu  "
            "timers %3zu  "
            "tweens %3zu  files %3zu  | kept: ad requests %4zu  ad loads %4zu  analytics %4zu  "
            "sounds %4zu  hooks %4zu\n",
            tries, level_unlock, rss_kb / 1024.0, heap_kb / 1024.0, objects, routines, timers,
            tweens, files, ad_requests, ad_loads, analytics, sounds, hooks);
        std::fflush(stdout);
    }
};

// Tries played before the figures are taken as the baseline: the first levels build the
// pools, caches and logs that later levels reuse.
constexpr int kWarmTries = 10;
// Levels of one cycle, from the first level past the lessons.
constexpr int kCycleLevels = 10;
constexpr int kFirstCycleLevel = 3;
// What memory may still gain after the warm tries: the hosts' logs filling up to their bounds
// (about 2 MB) and the allocator's own pages, not a leak: a scene left behind by a reload
// alone holds more than a megabyte.
constexpr long kHeapSlackKb = 4 * 1024;
constexpr long kRssSlackKb = 16 * 1024;

TEST(Soak, ManyTriesInOneProcessGrowNothingAfterTheFirstLevels) {
    const int target = EnvInt("MF_SOAK_TRIES", 60);
    const int every = EnvInt("MF_SOAK_EVERY", 10);
    TempFolder folder("mf_soak");
    ASSERT_FALSE(folder.path().empty());
    BotOptions options;
    options.seed = 11;
    options.retries = 3;
    options.watch_ads = true;  // videos, interstitials and their analytics, as players meet them
    BotSession game(folder.path(), options);
    std::string error;

    // Through the lessons to the cycle's first level, then keep that profile to return to.
    LevelRecord record;
    while (game.bot().stored_level() < kFirstCycleLevel) {
        ASSERT_TRUE(game.bot().PlayLevel(record, error)) << error;
        ASSERT_TRUE(record.won) << "level " << record.level + 1 << ": " << record.lacked;
    }
    ASSERT_TRUE(game.bot().WaitForReload(error)) << error;
    const std::vector<KeyValueStore::Entry> cycle_start = game.store().Entries();

    std::vector<Figures> samples;
    Figures warm;
    for (int tries = 0, printed = 0; tries < target;) {
        ASSERT_TRUE(game.bot().PlayLevel(record, error)) << "try " << tries << ": " << error;
        tries += record.tries;
        const bool cycle_done =
            !record.won || game.bot().stored_level() >= kFirstCycleLevel + kCycleLevels;
        if (record.won) {
            ASSERT_TRUE(game.bot().WaitForReload(error)) << error;
        }
        if (cycle_done) {
            for (const KeyValueStore::Entry& entry : cycle_start) {
                if (entry.is_int)
                    game.store().SetInt(entry.key, entry.int_value);
                else
                    game.store().SetString(entry.key, entry.string_value);
            }
            game.host().world().LoadScene(kGameSceneIndex);
            game.host().StepFrames(2);
        }
        const Figures now = Figures::Of(game, tries);
        samples.push_back(now);
        const bool warmed = warm.tries == 0 && tries >= kWarmTries;
        if (warmed) warm = now;
        if (warmed || tries / every > printed || tries >= target) {
            printed = tries / every;
            now.Print();
        }
    }
    ASSERT_GT(warm.tries, 0) << "MF_SOAK_TRIES below the warm-up: nothing to compare";

    // The largest counts of the levels played after the warm-up, up to a cycle's worth, against
    // every later sample.
    Figures first_cycle;
    int cycle_levels = 0;
    for (const Figures& s : samples) {
        if (s.tries < warm.tries || cycle_levels == kCycleLevels) continue;
        ++cycle_levels;
        first_cycle.objects = std::max(first_cycle.objects, s.objects);
        first_cycle.routines = std::max(first_cycle.routines, s.routines);
        first_cycle.timers = std::max(first_cycle.timers, s.timers);
        first_cycle.tweens = std::max(first_cycle.tweens, s.tweens);
    }
    const Figures& last = samples.back();
    for (const Figures& s : samples) {
        if (s.tries <= warm.tries) continue;
        SCOPED_TRACE("try " + std::to_string(s.tries));
        EXPECT_LE(s.objects, first_cycle.objects + first_cycle.objects / 20);
        EXPECT_LE(s.routines, first_cycle.routines + 2);
        EXPECT_LE(s.timers, first_cycle.timers + 2);
        EXPECT_LE(s.tweens, first_cycle.tweens + 2);
        EXPECT_LE(s.files, warm.files);
    }
    EXPECT_LE(last.heap_kb, warm.heap_kb + kHeapSlackKb)
        << "heap at try " << warm.tries << ": " << warm.heap_kb / 1024 << " MB";
    EXPECT_LE(last.rss_kb, warm.rss_kb + kRssSlackKb)
        << "resident memory at try " << warm.tries << ": " << warm.rss_kb / 1024 << " MB";
    EXPECT_LE(last.ad_requests, ScriptedAdSdk::kKept);
    EXPECT_LE(last.ad_loads, 2 * ScriptedAdSdk::kKept);
    EXPECT_LE(last.analytics, RecordingAnalytics::kKept);
    EXPECT_LE(last.sounds, RecordedAudio::kKept);
}

}  // namespace
}  // namespace mf::test
