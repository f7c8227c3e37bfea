#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace mf::test {

// What a hostile hand can plant at a path the game writes, and the reason the game must give.
struct HostilePath {
    std::string name;
    std::function<void(const std::string&)> plant;
    std::string why;
};

// A pipe, a link to `victim`, a link to /dev/null, a folder and (as root, who can make one)
// a device node of its own; `folder` is where the probe for the device node is tried.
inline std::vector<HostilePath> HostileWriteTargets(const std::string& victim,
                                                    const std::string& folder) {
    std::vector<HostilePath> cases = {
        {"a pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
         "is a pipe (FIFO), not a regular file"},
        {"a link to another file",
         [victim](const std::string& p) { ASSERT_EQ(::symlink(victim.c_str(), p.c_str()), 0); },
         "is a symbolic link, which the game does not write through"},
        {"a link to /dev/null",
         [](const std::string& p) { ASSERT_EQ(::symlink("/dev/null", p.c_str()), 0); },
         "is a symbolic link, which the game does not write through"},
        {"a folder", [](const std::string& p) { ASSERT_EQ(::mkdir(p.c_str(), 0755), 0); },
         "is a folder, not a file"},
    };
    const std::string probe = folder + "/probe";
    if (::mknod(probe.c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0) {
        ::unlink(probe.c_str());
        cases.push_back({"a device",
                         [](const std::string& p) {
                             ASSERT_EQ(::mknod(p.c_str(), S_IFCHR | 0644, makedev(1, 3)), 0);
                         },
                         "is a device, not a regular file"});
    }
    return cases;
}

}  // namespace mf::test
