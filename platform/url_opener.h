#pragma once

#include <string_view>

namespace mf {

// Hands an address (a store page, a web page) to the system to open, as a phone opens a link:
// in the browser or the store's own app. The game learns nothing back; hosts without a system
// opener record the address instead.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual void OpenURL(std::string_view address) = 0;
};

}  // namespace mf
