#include "engine/system_url_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/log.h"

extern char** environ;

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

}  // namespace mf
