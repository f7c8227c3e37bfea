/*
 * Hands out a new id on each call, counting from 0.
 */
#include "platform/services.h"

namespace mf {

std::size_t Services::NextId() {
    static std::size_t next = 0;
    return next++;
}

}  // namespace mf
