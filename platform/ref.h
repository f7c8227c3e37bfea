#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "platform/assert.h"
#include "platform/free_list.h"

namespace mf {

class Tracked;

namespace detail {

struct Slot {
    Tracked* object = nullptr;
    uint32_t generation = 0;
    uint32_t next_free = 0;
};

// One table for the process, so that a handle stays safe to read even after the world that
// made its object is gone. Slot 0 is never used, so that index 0 can stand for empty.
class SlotTable {
public:
    static uint32_t Acquire(Tracked* object);
    static void Release(uint32_t index);

    static Tracked* Resolve(uint32_t index, uint32_t generation) {
        if (index == 0 || index >= slots_.size()) return nullptr;
        const Slot& slot = slots_[index];
        return slot.generation == generation ? slot.object : nullptr;
    }
    static uint32_t Generation(uint32_t index) { return slots_[index].generation; }

private:
    static inline std::vector<Slot> slots_{1};
    static inline FreeList<Slot> free_;
};

}  // namespace detail

// Base of everything that weak handles may point at: scene objects and components. Main
// thread only.
class Tracked {
public:
    Tracked() : slot_(detail::SlotTable::Acquire(this)) {}
    virtual ~Tracked() { detail::SlotTable::Release(slot_); }
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;

    uint32_t slot_index() const { return slot_; }
    uint32_t slot_generation() const { return detail::SlotTable::Generation(slot_); }

private:
    uint32_t slot_;
};

// A weak handle: reads as empty (and compares equal to nullptr) once its object is deleted.
// Two handles are equal when they resolve to the same live object, or are both empty.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) {
        if (object) {
            index_ = object->slot_index();
            generation_ = object->slot_generation();
        }
    }
    Ref(T& object) : Ref(&object) {}
    template <class U>
    requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>) Ref(const Ref<U>& other)
        : Ref(static_cast<T*>(other.get())) {}

    T* get() const { return static_cast<T*>(detail::SlotTable::Resolve(index_, generation_)); }
    T* operator->() const {
        T* object = get();
        MF_ASSERT(object != nullptr,
                  "dereferencing an empty Ref: its object was destroyed or never set; test the "
                  "Ref (if (ref) ...) before using it");
        return object;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }

    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

    void Reset() { index_ = generation_ = 0; }

private:
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

}  // namespace mf
