/*
 * Demangles a type's runtime name through the C++ ABI, copying the result into a string.
 */
#include "framework/type_name.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace mf {

std::string ReadableTypeName(const std::type_info& type) {
    int status = 0;
    // The demangler allocates with malloc, so std::free must release it, not delete.
    std::unique_ptr<char, void (*)(void*)> readable(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(type.name());
}

}  // namespace mf
