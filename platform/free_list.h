#pragma once

#include <cstdint>
#include <vector>

namespace mf {

// Reuse of freed records in a pool vector, by index: the pools of handles, routines, tweens
// and timers keep their records in place so that indices in handles stay meaningful. Record
// needs a `uint32_t next_free` field. Index 0 is never handed out: it means none.
template <class Record>
class FreeList {
public:
    uint32_t Take(std::vector<Record>& records) {
        uint32_t index = head_;
        if (index != 0) {
            head_ = records[index].next_free;
        } else {
            index = static_cast<uint32_t>(records.size());
            records.emplace_back();
        }
        records[index].next_free = 0;
        return index;
    }
    void Give(std::vector<Record>& records, uint32_t index) {
        records[index].next_free = head_;
        head_ = index;
    }

private:
    uint32_t head_ = 0;
};

}  // namespace mf
