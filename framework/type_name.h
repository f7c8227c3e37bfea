#pragma once

#include <string>
#include <typeinfo>

namespace mf {

// The readable, namespace-qualified name of a type ("mf::SceneData"), for resource paths and
// messages; the compiler's mangled name where it cannot be demangled.
std::string ReadableTypeName(const std::type_info& type);

template <class T>
const std::string& TypeName() {
    static const std::string name = ReadableTypeName(typeid(T));
    return name;
}

}  // namespace mf
