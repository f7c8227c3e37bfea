/*
 * Queues calls under a mutex and runs them in posting order when Drain is called. A call that
 * posts another puts it in the list for the next Drain.
 */
#include "platform/main_thread_queue.h"

namespace mf {

void MainThreadQueue::Post(std::function<void()> call) {
    std::lock_guard lock(mutex_);
    posted_.push_back(Item{{}, false, std::move(call)});
}

void MainThreadQueue::Post(Ref<Tracked> owner, std::function<void()> call) {
    std::lock_guard lock(mutex_);
    posted_.push_back(Item{owner, true, std::move(call)});
}

void MainThreadQueue::Drain() {
    {
        std::lock_guard lock(mutex_);
        if (posted_.empty()) return;
        // Swapping under the lock lets the calls run without it, so they can post without
        // deadlock.
        running_.swap(posted_);
    }
    for (Item& item : running_) {
        // The flag separates a call whose owner is gone, which is dropped, from one posted without
        // an owner, which runs although its handle is empty.
        if (item.owned && !item.owner) continue;
        if (item.call) item.call();
    }
    // clear keeps the capacity, so a steady stream of posts stops allocating.
    running_.clear();
}

std::size_t MainThreadQueue::pending_count() const {
    std::lock_guard lock(mutex_);
    return posted_.size();
}

}  // namespace mf
