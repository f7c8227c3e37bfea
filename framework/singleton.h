#pragma once

#include "framework/event_class.h"

namespace mf {

// One shared plain object of T, made on first use with T's argument-less constructor and
// never released. It takes part in the bus for its whole life (EventClass).
template <class T>
class Singleton : public EventClass<T> {
public:
    static T& Instance() {
        if (instance == nullptr) {
            instance = new T();
            instance->Init();
        }
        return *instance;
    }
    virtual void Init() {}

protected:
    Singleton() = default;

private:
    // Reachable for the process's whole life, so never a leak.
    static inline T* instance = nullptr;
};

}  // namespace mf
