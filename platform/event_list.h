#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace mf {

// A list of parameterless callbacks filled when the scene is built and invoked in the order
// they were added.
class EventList {
public:
    void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
    void RemoveAllListeners() { listeners_.clear(); }
    std::size_t listener_count() const { return listeners_.size(); }
    void Invoke() const {
        // Indices: a listener may add another, which then runs in this same call.
        for (std::size_t i = 0; i < listeners_.size(); ++i)
            if (listeners_[i]) listeners_[i]();
    }

private:
    std::vector<std::function<void()>> listeners_;
};

}  // namespace mf
