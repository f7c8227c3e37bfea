/*
 * Type-erases a callable into a fixed buffer plus one pointer to a table of functions for its
 * concrete type. Construction places the callable in the buffer and records the table; calls,
 * copies, moves and destruction then go through that table. A null table pointer is the empty
 * state, so each operation tests it before touching the buffer, and a call requires it to be
 * non-null.
 */
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

#include "platform/assert.h"

namespace mf {

// A callable with its captures stored inline: tweens, timers and routines keep callbacks
// without touching the heap, so a running battle allocates nothing per frame.
template <class Signature, std::size_t Capacity = 48>
class InplaceFunction;

template <class R, class... Args, std::size_t Capacity>
class InplaceFunction<R(Args...), Capacity> {
public:
    InplaceFunction() = default;
    InplaceFunction(std::nullptr_t) {}

    template <class F>
    requires(!std::is_same_v<std::decay_t<F>, InplaceFunction> &&
             std::is_invocable_r_v<R, std::decay_t<F>&, Args...>) InplaceFunction(F&& f) {
        using D = std::decay_t<F>;
        // With the default capacity, six 8-byte captures fit exactly; a seventh makes 56 bytes and
        // stops the build.
        static_assert(sizeof(D) <= Capacity,
                      "callable too large for InplaceFunction: capture a handle or a pointer "
                      "instead of a copy, or raise the capacity");
        static_assert(alignof(D) <= alignof(std::max_align_t), "over-aligned callable");
        // Needed even if the wrapper is never copied, because the table instantiates a copy
        // function for every stored type; a lambda holding a unique_ptr is rejected.
        static_assert(std::is_copy_constructible_v<D>, "callable must be copyable");
        ::new (static_cast<void*>(storage_)) D(std::forward<F>(f));
        ops_ = &kOps<D>;
    }

    InplaceFunction(const InplaceFunction& other) : ops_(other.ops_) {
        if (ops_) ops_->copy(storage_, other.storage_);
    }
    InplaceFunction(InplaceFunction&& other) noexcept : ops_(other.ops_) {
        if (ops_) ops_->move(storage_, other.storage_);
        // The table's move has already destroyed the source callable, so the source must become
        // empty or its destructor would destroy it twice.
        other.ops_ = nullptr;
    }
    InplaceFunction& operator=(const InplaceFunction& other) {
        // On self-assignment, Reset would destroy the very callable about to be copied.
        if (this != &other) {
            Reset();
            ops_ = other.ops_;
            if (ops_) ops_->copy(storage_, other.storage_);
        }
        return *this;
    }
    InplaceFunction& operator=(InplaceFunction&& other) noexcept {
        if (this != &other) {
            Reset();
            ops_ = other.ops_;
            if (ops_) ops_->move(storage_, other.storage_);
            other.ops_ = nullptr;
        }
        return *this;
    }
    InplaceFunction& operator=(std::nullptr_t) {
        Reset();
        return *this;
    }
    ~InplaceFunction() { Reset(); }

    explicit operator bool() const { return ops_ != nullptr; }

    R operator()(Args... args) const {
        MF_ASSERT(ops_ != nullptr, "calling an empty InplaceFunction: check it before the call");
        // The callable runs as a non-const object, so a mutable lambda works through a const
        // wrapper and keeps its changed captures between calls.
        return ops_->invoke(const_cast<unsigned char*>(storage_), std::forward<Args>(args)...);
    }

    void Reset() {
        if (ops_) ops_->destroy(storage_);
        ops_ = nullptr;
    }

private:
    struct Ops {
        R (*invoke)(void*, Args&&...);
        void (*copy)(void* dst, const void* src);
        void (*move)(void* dst, void* src);
        void (*destroy)(void*);
    };

    template <class D>
    static constexpr Ops kOps = {
        [](void* self, Args&&... args) -> R {
            return (*static_cast<D*>(self))(std::forward<Args>(args)...);
        },
        [](void* dst, const void* src) { ::new (dst) D(*static_cast<const D*>(src)); },
        [](void* dst, void* src) {
            ::new (dst) D(std::move(*static_cast<D*>(src)));
            static_cast<D*>(src)->~D();
        },
        [](void* self) { static_cast<D*>(self)->~D(); },
    };

    alignas(std::max_align_t) unsigned char storage_[Capacity];
    const Ops* ops_ = nullptr;
};

}  // namespace mf
