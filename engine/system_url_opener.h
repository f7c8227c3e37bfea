#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/url_opener.h"

namespace mf {

// The desktop's opener: starts the system's opener program (xdg-open, found on PATH) with the
// address as its one argument. No shell ever sees the address, so nothing in it is
// interpreted; an address that would read as an option ("-...") or is empty is refused.
// Children are reaped without waiting, at the next open and when the opener goes.
class SystemUrlOpener final : public UrlOpener {
public:
    explicit SystemUrlOpener(std::string program = "xdg-open");
    ~SystemUrlOpener() override;
    SystemUrlOpener(const SystemUrlOpener&) = delete;
    SystemUrlOpener& operator=(const SystemUrlOpener&) = delete;

    void OpenURL(std::string_view address) override;

    // Starts the program on the address; false, with a log line, when it was refused or could
    // not be started.
    bool Open(std::string_view address);
    // Waits for every program started so far to end (tests); their exit is not judged.
    void WaitForAll();
    // Whether the address may be handed over at all.
    static bool Acceptable(std::string_view address);

private:
    void ReapFinished();

    std::string program_;
    std::vector<pid_t> children_;
};

}  // namespace mf
