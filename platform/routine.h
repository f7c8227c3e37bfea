#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>
#include <vector>

#include "platform/free_list.h"
#include "platform/ref.h"

namespace mf {

class Component;
class Routines;

// A multi-frame behaviour written as a C++20 coroutine:
//
//   Routine Blink(SceneObject& target) {
//       target.SetActive(false);
//       co_await WaitSeconds{0.5f};
//       target.SetActive(true);
//   }
//   StartRoutine(Blink(object()));
//
// A routine does nothing until a component starts it; the first step runs inside that call.
// `co_await` of another Routine runs it to its end before continuing.
//
// No awaiter here returns a handle to resume next: that is compiled as a guaranteed tail
// call, which some targets (older browsers' WebAssembly) cannot run. A child's first step
// runs inside its parent's co_await, a few levels deep at most; deeper, and whenever a child
// that waited ends, the step goes on through the scheduler's loop, so the native stack stays
// bounded however long or deep the chain.
class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        inline void await_suspend(Handle finished) noexcept;
        void await_resume() noexcept {}
    };

    struct promise_type {
        Routines* scheduler = nullptr;
        uint32_t task = 0;
        Handle continuation;
        // Running its first step inside the parent's co_await, which goes on when it returns.
        bool inside_parent = false;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
        // Frames come from a pool kept by size: a routine started in a steady frame (a strike,
        // a money text) takes a frame of a size used before instead of the heap.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    bool valid() const { return static_cast<bool>(handle_); }
    bool done() const { return !handle_ || handle_.done(); }

    // Awaiting a child routine: it starts at once in the parent's task, in the same step.
    bool await_ready() const noexcept { return done(); }
    inline bool await_suspend(Handle parent) noexcept;
    void await_resume() const noexcept {}

private:
    friend class Routines;
    explicit Routine(Handle handle) : handle_(handle) {}
    Handle release() { return std::exchange(handle_, {}); }

    Handle handle_;
};

// Resume on the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle waiting) const noexcept;
    void await_resume() const noexcept {}
};

// Resume once this many seconds of game time have passed.
struct WaitSeconds {
    float seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle waiting) const noexcept;
    void await_resume() const noexcept {}
};

// Resume once this many seconds of real time have passed, whatever the time scale.
struct WaitRealSeconds {
    float seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle waiting) const noexcept;
    void await_resume() const noexcept {}
};

// Names one started routine; stale once the routine has ended or been stopped.
struct RoutineHandle {
    uint32_t index = 0;
    uint32_t generation = 0;
    explicit operator bool() const { return index != 0; }
};

// The scheduler of every routine in a world. Components reach it through StartRoutine.
class Routines {
public:
    Routines();
    Routines(const Routines&) = delete;
    Routines& operator=(const Routines&) = delete;
    ~Routines();

    RoutineHandle Start(Component& owner, Routine routine);
    void Stop(RoutineHandle handle);
    void StopAll(const Component& owner);
    bool Running(RoutineHandle handle) const;
    std::size_t running_count() const { return live_count_; }

    // The resume step of the frame loop.
    void Resume(int64_t frame, double game_time, double real_time);

private:
    friend struct NextFrame;
    friend struct WaitSeconds;
    friend struct WaitRealSeconds;
    friend struct Routine::FinalAwaiter;
    friend class Routine;

    enum class Wait : uint8_t { None, Frame, GameTime, RealTime };

    struct Task {
        Routine::Handle root;
        Routine::Handle leaf;
        Ref<Component> owner;
        Component* owner_raw = nullptr;
        Wait wait = Wait::None;
        int64_t resume_frame = 0;
        double until = 0;
        uint32_t generation = 1;
        uint32_t next_free = 0;
        bool in_use = false;
        bool running = false;
        bool stop_requested = false;
    };

    void Suspend(Routine::Handle waiting, Wait wait, double seconds);
    void RunStep(uint32_t index);
    void Finish(uint32_t index);
    uint32_t Allocate();

    std::vector<Task> tasks_;
    FreeList<Task> free_;
    std::size_t live_count_ = 0;
    // Set by a routine that suspends to hand the running step to another frame of its chain:
    // a child it awaits, or the parent of a child that ended. Read by the step loop as soon as
    // the resume returns, so a step started inside another step cannot mix them up.
    Routine::Handle hand_over_;
    // Children running their first step inside their parents' co_await, one inside another.
    static constexpr int kMaxNested = 32;
    int nested_ = 0;
    // Clock of the current frame, for the waits that suspend during it.
    int64_t frame_ = 0;
    double game_time_ = 0;
    double real_time_ = 0;

public:
    // Called by the world at the start of each frame so waits measure from the right time.
    void SetClock(int64_t frame, double game_time, double real_time) {
        frame_ = frame;
        game_time_ = game_time;
        real_time_ = real_time;
    }
};

// Inline so that each co_await resumes from a call site of its own, which the processor
// predicts far better than one shared call in the scheduler's loop.
inline bool Routine::await_suspend(Handle parent) noexcept {
    promise_type& child = handle_.promise();
    Routines& scheduler = *parent.promise().scheduler;
    child.scheduler = &scheduler;
    child.task = parent.promise().task;
    child.continuation = parent;
    if (scheduler.nested_ >= Routines::kMaxNested) {
        scheduler.hand_over_ = handle_;
        return true;
    }
    ++scheduler.nested_;
    child.inside_parent = true;
    handle_.resume();
    child.inside_parent = false;
    --scheduler.nested_;
    // Ended at once: the parent goes on. Otherwise the child waits, or was handed on deeper.
    return !handle_.done();
}

inline void Routine::FinalAwaiter::await_suspend(Handle finished) noexcept {
    promise_type& promise = finished.promise();
    // The root ends its task when the step returns; a child that ran inside its parent's
    // co_await returns into it. Otherwise the parent goes on through the step loop, where its
    // co_await frees this frame once nothing of it runs any more.
    if (promise.continuation && !promise.inside_parent)
        promise.scheduler->hand_over_ = promise.continuation;
}

}  // namespace mf
