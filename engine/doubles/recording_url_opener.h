#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/url_opener.h"

namespace mf {

// An opener that only remembers the addresses it was given; the headless host, scripts in the
// window and tests use it.
class RecordingUrlOpener final : public UrlOpener {
public:
    void OpenURL(std::string_view address) override { opened_.emplace_back(address); }

    // Every address since the last TakeOpened, oldest first; the record is empty afterwards.
    std::vector<std::string> TakeOpened() {
        std::vector<std::string> taken;
        taken.swap(opened_);
        return taken;
    }
    const std::vector<std::string>& opened() const { return opened_; }

private:
    std::vector<std::string> opened_;
};

}  // namespace mf
