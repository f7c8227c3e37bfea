#include "platform/ref.h"

namespace mf::detail {

uint32_t SlotTable::Acquire(Tracked* object) {
    uint32_t index = free_head_;
    if (index != 0) {
        free_head_ = slots_[index].next_free;
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.push_back(Slot{});
    }
    slots_[index].object = object;
    slots_[index].next_free = 0;
    return index;
}

void SlotTable::Release(uint32_t index) {
    Slot& slot = slots_[index];
    slot.object = nullptr;
    // A new generation makes every handle to the old occupant read as empty.
    ++slot.generation;
    slot.next_free = free_head_;
    free_head_ = index;
}

}  // namespace mf::detail
