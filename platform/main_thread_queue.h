#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "platform/ref.h"

namespace mf {

// Calls posted from any thread (SDK callbacks) and run on the main thread at the start of
// the next frame, in the order they were posted.
class MainThreadQueue {
public:
    // Any thread.
    void Post(std::function<void()> call);
    // Any thread; dropped if the owner is gone when the call comes up. The handle must have
    // been made on the main thread.
    void Post(Ref<Tracked> owner, std::function<void()> call);

    // Main thread: runs what was posted before this call; posts made meanwhile wait a frame.
    void Drain();
    std::size_t pending_count() const;

private:
    struct Item {
        Ref<Tracked> owner;
        bool owned = false;
        std::function<void()> call;
    };

    mutable std::mutex mutex_;
    std::vector<Item> posted_;
    std::vector<Item> running_;
};

}  // namespace mf
