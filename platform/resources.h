#pragma once

#include <string_view>

#include "platform/template.h"

namespace mf {

// Templates found by a path, as a build's resource folder holds them ("Popup/mf::Shop").
class Resources {
public:
    virtual ~Resources() = default;
    // nullptr when the build holds nothing at the path.
    virtual const Template* Load(std::string_view path) const = 0;
};

}  // namespace mf
