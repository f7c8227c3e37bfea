#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace mf::test {

// What a body run in a child process said, and how the child ended.
struct ChildResult {
    // The exit status (3: the body threw), or minus the signal that ended it (-SIGALRM: it ran
    // out of time).
    int status = 0;
    std::string said;
    bool timed_out() const { return status == -SIGALRM; }
};

// Runs `body` in a child process given `seconds` of wall time, keeping what it returns: a
// read that would hang (a pipe with no writer) or grow without end (a device) ends the child,
// never the test.
inline ChildResult RunBounded(const std::function<std::string()>& body, unsigned seconds = 5) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return {.status = -1, .said = "no pipe"};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe_fds[0]);
        ::alarm(seconds);
        // Nothing may leave the child's body: the test runner would go on in the child.
        std::string said;
        try {
            said = body();
        } catch (...) {
            ::_exit(3);
        }
        std::size_t done = 0;
        while (done < said.size()) {
            const ssize_t n = ::write(pipe_fds[1], said.data() + done, said.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(pipe_fds[1]);
    ChildResult result;
    char buffer[4096];
    for (ssize_t n = 0; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
        result.said.append(buffer, static_cast<std::size_t>(n));
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    return result;
}

}  // namespace mf::test
