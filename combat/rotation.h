#pragma once

#include <cstddef>
#include <vector>

namespace mf {

// Items used in strict rotation, the one used longest ago first: a queue whose head goes
// back to the tail at every take, with no allocation once built.
template <class T>
class Rotation {
public:
    void Assign(const std::vector<T>& items) {
        items_ = items;
        head_ = 0;
    }
    bool empty() const { return items_.empty(); }
    std::size_t size() const { return items_.size(); }
    // The head, which becomes the tail. Not on an empty rotation.
    T& TakeHead() {
        T& head = items_[head_];
        head_ = (head_ + 1) % items_.size();
        return head;
    }

private:
    std::vector<T> items_;
    std::size_t head_ = 0;
};

}  // namespace mf
