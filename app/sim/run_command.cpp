#include "app/sim/run_command.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <system_error>

#include "tools/scenario/quoted.h"
#include "tools/scenario/scenario_runner.h"
#include "tools/scenario/script_file.h"
#include "tools/scenario/step_hash.h"

namespace mf {

RunCommand::RunCommand(CLI::App& app) {
    run_ = app.add_subcommand("run", "play a scenario script in the headless host");
    run_->add_option("FILE", file_, "the script, or - for standard input")->required();
    run_->add_flag("--memory", memory_, "keep the profile in memory; the data folder is untouched");
    run_->add_flag("--hash", hash_,
                   "after the run, print a hash of every unit's position and hit points at "
                   "every fixed step");
}

int RunCommand::Run(GameHost& host, KeyValueStore& store, bool persistent) const {
    std::optional<StepHash> hash;
    if (hash_) hash.emplace(host.world());
    int status = Play(host, store, persistent);
    // Whatever the status: a run stopped by a bad line hashes what it played.
    if (hash && status != kNotPlayed) std::cout << hash->Line() << "\n";
    return status == kNotPlayed ? 2 : status;
}

int RunCommand::Play(GameHost& host, KeyValueStore& store, bool persistent) const {
    ScenarioRunner runner(host, store, std::cout);
    runner.set_saves_must_succeed(persistent);
    if (file_ == "-") {
        int status = runner.Run(std::cin, "-", std::cerr);
        // Standard input reads through stdio: a failed read shows there, not on the stream.
        if (status == 0 && std::ferror(stdin)) {
            std::cerr << "mergefield-sim: cannot read the script from standard input\n";
            return 2;
        }
        return status;
    }
    std::error_code code;
    if (std::filesystem::is_directory(file_, code)) {
        std::cerr << "mergefield-sim: the script " << file_ << " is a folder, not a file\n";
        return kNotPlayed;
    }
    // Read whole first: a pipe or a device in the script's place is refused before anything
    // plays (a pipe would block, /dev/zero never end).
    std::string text, error;
    if (!ReadScriptFile(file_, text, error)) {
        std::string shown;
        AppendTerminalSafe(shown,
                           "mergefield-sim: cannot read the script " + file_ + " (" + error + ")");
        std::cerr << shown << "\n";
        return kNotPlayed;
    }
    std::istringstream script(std::move(text));
    return runner.Run(script, file_, std::cerr);
}

}  // namespace mf
