#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/free_list.h"
#include "platform/inplace_function.h"
#include "platform/ref.h"
#include "platform/tween.h"

namespace mf {

struct TimerHandle {
    uint32_t index = 0;
    uint32_t generation = 0;
    explicit operator bool() const { return index != 0; }
};

// Delayed calls, each bound to an owner: a call whose owner is gone is dropped, so it can
// never run into a destroyed scene. Pooled like tweens; a timer made during a frame starts
// counting in the next frame.
class Timers {
public:
    Timers();
    Timers(const Timers&) = delete;
    Timers& operator=(const Timers&) = delete;

    // Real time by default: delays are not slowed by the time scale.
    TimerHandle After(const Tracked& owner, float seconds, TweenCallback call,
                      TimeMode mode = TimeMode::Real);
    void Cancel(TimerHandle handle);
    int CancelAll(const Tracked& owner);
    bool Pending(TimerHandle handle) const;
    std::size_t pending_count() const { return live_count_; }

    // The timer step of the frame loop.
    void Advance(int64_t frame, float game_delta, float real_delta);
    void SetFrame(int64_t frame) { frame_ = frame; }

private:
    struct Record {
        Ref<Tracked> owner;
        TweenCallback call;
        float remaining = 0;
        int64_t created_frame = 0;
        TimeMode mode = TimeMode::Real;
        bool in_use = false;
        uint32_t generation = 1;
        uint32_t next_free = 0;
    };

    void Release(uint32_t index);

    std::vector<Record> records_;
    std::vector<uint32_t> order_;
    FreeList<Record> free_;
    std::size_t live_count_ = 0;
    int64_t frame_ = 0;
};

}  // namespace mf
