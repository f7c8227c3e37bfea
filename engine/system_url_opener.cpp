#include "engine/system_url_opener.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/log.h"

// C linkage, as <unistd.h> declares it: a unity build (MF_UNITY) may include that after this.
extern "C" char** environ;

namespace mf {

SystemUrlOpener::SystemUrlOpener(std::string program) : program_(std::move(program)) {}

SystemUrlOpener::~SystemUrlOpener() {
    ReapFinished();
}

void SystemUrlOpener::OpenURL(std::string_view address) {
    Open(address);
}

bool SystemUrlOpener::Acceptable(std::string_view address) {
    if (address.empty() || address.front() == '-') return false;
    // A NUL would cut the argument short: the program would open another address.
    return address.find('\0') == std::string_view::npos;
}

#ifdef __EMSCRIPTEN__
// clang-format off
EM_JS(int, mf_browser_open, (const char* address), {
    return window.open(UTF8ToString(address), '_blank', 'noopener') !== null ? 1 : 0;
});
// clang-format on

// The page hands the address to the browser as a new tab; web addresses only, so that no
// address can run script in the page's name.
bool SystemUrlOpener::Open(std::string_view address) {
    if (!Acceptable(address) ||
        !(address.starts_with("https://") || address.starts_with("http://"))) {
        log::Warning("open address: refused an address that is not a web address");
        return false;
    }
    if (mf_browser_open(std::string(address).c_str()) == 0) {
        log::Warning("open address: the browser blocked the new tab");
        return false;
    }
    return true;
}

void SystemUrlOpener::WaitForAll() {}

void SystemUrlOpener::ReapFinished() {}
#else
bool SystemUrlOpener::Open(std::string_view address) {
    ReapFinished();
    if (!Acceptable(address)) {
        log::Warning("open address: refused an address that is empty or reads as an option");
        return false;
    }
    std::string program = program_;
    std::string argument(address);
    // One vector, two words: the program and the address as it stands.
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    const int error = posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ);
    if (error != 0) {
        log::Warning("open address: cannot start {}: {}", program_, std::strerror(error));
        return false;
    }
    children_.push_back(child);
    return true;
}

void SystemUrlOpener::WaitForAll() {
    for (pid_t child : children_) {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    children_.clear();
}

void SystemUrlOpener::ReapFinished() {
    auto finished = [](pid_t child) {
        int status = 0;
        const pid_t answer = waitpid(child, &status, WNOHANG);
        // Ended now, or no longer ours to wait for.
        return answer == child || (answer < 0 && errno != EINTR);
    };
    children_.erase(std::remove_if(children_.begin(), children_.end(), finished), children_.end());
}
#endif

}  // namespace mf
