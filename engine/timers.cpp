/*
 * Runs callbacks after a delay, in the order they were added, unless their owner goes first. After
 * takes a pooled record and lists its index in order_; Advance counts the records down and calls
 * those that are due. Release only empties a record: its index stays in order_ until Advance
 * sweeps the list and gives the slot back, so a slot is not reused while it is still listed.
 */
#include "platform/timers.h"

#include <algorithm>

namespace mf {

Timers::Timers() {
    records_.resize(1);  // slot 0: the empty handle
    records_.reserve(65);
    order_.reserve(64);
}

TimerHandle Timers::After(const Tracked& owner, float seconds, TweenCallback call, TimeMode mode) {
    MF_ASSERT(static_cast<bool>(call), "a timer needs something to call");
    uint32_t index = free_.Take(records_);
    Record& r = records_[index];
    r.owner = Ref<Tracked>(const_cast<Tracked*>(&owner));
    r.call = std::move(call);
    r.remaining = std::max(0.0f, seconds);
    r.created_frame = frame_;
    r.mode = mode;
    r.in_use = true;
    order_.push_back(index);
    ++live_count_;
    return TimerHandle{index, r.generation};
}

bool Timers::Pending(TimerHandle handle) const {
    return handle.index != 0 && handle.index < records_.size() && records_[handle.index].in_use &&
           records_[handle.index].generation == handle.generation;
}

void Timers::Cancel(TimerHandle handle) {
    if (Pending(handle)) Release(handle.index);
}

int Timers::CancelAll(const Tracked& owner) {
    int cancelled = 0;
    for (uint32_t index : order_) {
        Record& r = records_[index];
        if (r.in_use && r.owner.get() == &owner) {
            Release(index);
            ++cancelled;
        }
    }
    return cancelled;
}

void Timers::Release(uint32_t index) {
    Record& r = records_[index];
    r.in_use = false;
    r.call.Reset();
    r.owner.Reset();
    // Handles given out for this record stop matching in Pending, also after the slot is reused.
    ++r.generation;
    --live_count_;
}

void Timers::Advance(int64_t frame, float game_delta, float real_delta) {
    frame_ = frame;
    // Calls may add timers; those wait for the next frame.
    std::size_t count = order_.size();
    bool released = false;
    for (std::size_t i = 0; i < count; ++i) {
        uint32_t index = order_[i];
        Record& r = records_[index];
        if (!r.in_use) {
            released = true;
            continue;
        }
        // A timer made during a pass bears that pass's frame number, so even a zero delay waits
        // for a later frame.
        if (r.created_frame >= frame) continue;
        if (!r.owner) {
            Release(index);  // its owner is gone: dropped unheard
            released = true;
            continue;
        }
        r.remaining -= r.mode == TimeMode::Real ? real_delta : game_delta;
        if (r.remaining > 1e-6f) continue;
        // Moved out and released before it runs: the call may add timers, which can grow records_
        // and leave r dangling.
        TweenCallback call = std::move(r.call);
        Release(index);
        released = true;
        call();
    }
    if (!released) return;
    std::erase_if(order_, [this](uint32_t index) {
        if (records_[index].in_use) return false;
        free_.Give(records_, index);
        return true;
    });
}

}  // namespace mf
