/*
 * Looks the duration up and stores a new wait only on a miss.
 */
#include "framework/yielder.h"

namespace mf {

const WaitSeconds& Yielder::Get(float time) {
    auto found = timeInterval.find(time);
    if (found == timeInterval.end()) found = timeInterval.emplace(time, WaitSeconds{time}).first;
    return found->second;
}

}  // namespace mf
