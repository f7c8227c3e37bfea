#include "platform/ref.h"

namespace mf::detail {

uint32_t SlotTable::Acquire(Tracked* object) {
    uint32_t index = free_.Take(slots_);
    slots_[index].object = object;
    return index;
}

void SlotTable::Release(uint32_t index) {
    Slot& slot = slots_[index];
    slot.object = nullptr;
    // A new generation makes every handle to the old occupant read as empty.
    ++slot.generation;
    free_.Give(slots_, index);
}

}  // namespace mf::detail
