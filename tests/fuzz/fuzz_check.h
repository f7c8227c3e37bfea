#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace mf::fuzz {

// A broken property must stop the run the way a sanitizer finding does, so that the fuzzer
// keeps the input as a crash and the replay fails on it.
inline void Require(bool holds, const char* property) {
    if (holds) return;
    std::fprintf(stderr, "fuzz: property broken: %s\n", property);
    __builtin_trap();
}

// One scratch folder for a target's whole run, made at its first input and removed at exit.
// `prefix` names the target in /tmp, so that a crash leaves a folder one can tell apart.
inline const std::string& ScratchFolder(const char* prefix) {
    struct Scratch {
        explicit Scratch(const char* name) {
            std::string pattern = std::string("/tmp/") + name + "_XXXXXX";
            Require(mkdtemp(pattern.data()) != nullptr, "a scratch folder can be made");
            path = pattern;
        }
        ~Scratch() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
        std::string path;
    };
    static const Scratch scratch(prefix);
    return scratch.path;
}

}  // namespace mf::fuzz
