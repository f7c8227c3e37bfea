#include "platform/routine.h"

#include <utility>
#include <vector>

#include "engine/block_pool.h"
#include "platform/scene_object.h"

namespace mf {
namespace {

// Routine frames returned, in 64-byte classes up to 4 KiB. Made once and never destroyed, so
// that a frame freed during static destruction still finds it.
using FramePool = BlockPool<64, 64>;
FramePool& TheFramePool() {
    static FramePool* pool = new FramePool;
    return *pool;
}

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    return TheFramePool().Take(size);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    TheFramePool().Give(frame, size);
}

// --- awaiting

void NextFrame::await_suspend(Routine::Handle waiting) const noexcept {
    waiting.promise().scheduler->Suspend(waiting, Routines::Wait::Frame, 0);
}

void WaitSeconds::await_suspend(Routine::Handle waiting) const noexcept {
    waiting.promise().scheduler->Suspend(waiting, Routines::Wait::GameTime, seconds);
}

void WaitRealSeconds::await_suspend(Routine::Handle waiting) const noexcept {
    waiting.promise().scheduler->Suspend(waiting, Routines::Wait::RealTime, seconds);
}

// --- scheduler

Routines::Routines() {
    // Slot 0 stays unused so that a zero handle means none.
    tasks_.resize(1);
    tasks_.reserve(64);
}

Routines::~Routines() {
    for (uint32_t i = 1; i < tasks_.size(); ++i)
        if (tasks_[i].in_use && tasks_[i].root) tasks_[i].root.destroy();
}

uint32_t Routines::Allocate() {
    uint32_t index = free_.Take(tasks_);
    Task& task = tasks_[index];
    task.in_use = true;
    ++live_count_;
    return index;
}

RoutineHandle Routines::Start(Component& owner, Routine routine) {
    MF_ASSERT(routine.valid(), "starting an empty Routine: pass the result of a coroutine call");
    MF_ASSERT(!routine.done(), "starting a Routine that has already run");
    Routine::Handle root = routine.release();
    uint32_t index = Allocate();
    Task& task = tasks_[index];
    task.root = root;
    task.leaf = root;
    task.owner = Ref<Component>(&owner);
    task.owner_raw = &owner;
    task.wait = Wait::None;
    task.stop_requested = false;
    root.promise().scheduler = this;
    root.promise().task = index;
    ++owner.routine_count_;
    RoutineHandle handle{index, task.generation};
    RunStep(index);
    return handle;
}

void Routines::RunStep(uint32_t index) {
    // No reference into tasks_ across a resume: the step may start routines and grow it.
    tasks_[index].running = true;
    tasks_[index].wait = Wait::None;
    // A trampoline: a child awaited past the nesting bound, and the parent of a child that had
    // waited and now ended, come back here to be resumed, so the native stack stays bounded.
    // Between steps the leaf is the frame that waits: only a wait ends a step short of the end.
    Routine::Handle next = tasks_[index].leaf;
    do {
        next.resume();
        next = std::exchange(hand_over_, {});
    } while (next);
    Task& task = tasks_[index];
    task.running = false;
    if (task.stop_requested || task.root.done()) Finish(index);
}

void Routines::Suspend(Routine::Handle waiting, Wait wait, double seconds) {
    Task& task = tasks_[waiting.promise().task];
    task.leaf = waiting;
    task.wait = wait;
    // Every wait lasts at least until the next frame, even a wait of zero seconds.
    task.resume_frame = frame_ + 1;
    if (wait == Wait::GameTime) task.until = game_time_ + seconds;
    if (wait == Wait::RealTime) task.until = real_time_ + seconds;
}

void Routines::Finish(uint32_t index) {
    Task& task = tasks_[index];
    Routine::Handle root = task.root;
    Component* owner = task.owner_raw;
    bool owner_alive = static_cast<bool>(task.owner);
    task.root = {};
    task.leaf = {};
    task.owner.Reset();
    task.owner_raw = nullptr;
    task.in_use = false;
    task.stop_requested = false;
    ++task.generation;
    free_.Give(tasks_, index);
    --live_count_;
    if (owner_alive && owner->routine_count_ > 0) --owner->routine_count_;
    // Frees the whole chain: a parent's frame owns the child it awaits.
    if (root) root.destroy();
}

void Routines::Stop(RoutineHandle handle) {
    if (!Running(handle)) return;
    Task& task = tasks_[handle.index];
    if (task.running)
        task.stop_requested = true;  // finished when its step returns
    else
        Finish(handle.index);
}

void Routines::StopAll(const Component& owner) {
    for (uint32_t i = 1; i < tasks_.size() && owner.routine_count_ > 0; ++i) {
        Task& task = tasks_[i];
        if (!task.in_use || task.owner_raw != &owner) continue;
        if (task.running)
            task.stop_requested = true;
        else
            Finish(i);
    }
}

bool Routines::Running(RoutineHandle handle) const {
    return handle.index != 0 && handle.index < tasks_.size() && tasks_[handle.index].in_use &&
           tasks_[handle.index].generation == handle.generation &&
           !tasks_[handle.index].stop_requested;
}

void Routines::Resume(int64_t frame, double game_time, double real_time) {
    SetClock(frame, game_time, real_time);
    // Routines started during this pass ran their first step already; they wait a frame.
    std::size_t count = tasks_.size();
    for (uint32_t i = 1; i < count; ++i) {
        Task& task = tasks_[i];
        if (!task.in_use || task.running) continue;
        Component* owner = task.owner.get();
        if (!owner || owner->destroying() || !owner->object().active_in_hierarchy()) {
            Finish(i);
            continue;
        }
        if (frame < task.resume_frame) continue;
        // A hair of tolerance, so that frame times summed in floats end on the expected frame.
        constexpr double kTolerance = 1e-5;
        if (task.wait == Wait::GameTime && game_time + kTolerance < task.until) continue;
        if (task.wait == Wait::RealTime && real_time + kTolerance < task.until) continue;
        RunStep(i);
    }
}

}  // namespace mf
