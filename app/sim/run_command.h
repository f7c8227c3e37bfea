#pragma once

#include <CLI/CLI.hpp>

#include <string>

#include "engine/game_host.h"
#include "platform/key_value_store.h"

namespace mf {

// `mergefield-sim run FILE|-`: plays a scenario script (see docs/scenarios.md).
class RunCommand {
public:
    // Registers the subcommand on `app`; the object must outlive the parse.
    explicit RunCommand(CLI::App& app);

    bool requested() const { return run_->parsed(); }
    // The profile lives in memory only: nothing is read from or written to the data folder.
    bool memory() const { return memory_; }
    // The exit status: 0, or 2 for an unreadable script or a bad line.
    // `persistent`: the store is the profile file, whose saves must succeed. With --hash, a
    // line of the step hash follows the run on standard output.
    int Run(GameHost& host, KeyValueStore& store, bool persistent) const;

private:
    // Play's status when no script could be read: nothing was played, so nothing is hashed.
    static constexpr int kNotPlayed = -1;
    int Play(GameHost& host, KeyValueStore& store, bool persistent) const;

    CLI::App* run_;
    std::string file_;
    bool memory_ = false;
    bool hash_ = false;
};

}  // namespace mf
