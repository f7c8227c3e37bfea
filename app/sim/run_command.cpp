#include "app/sim/run_command.h"

#include <fstream>
#include <iostream>

#include "app/sim/scenario_runner.h"

namespace mf {

RunCommand::RunCommand(CLI::App& app) {
    run_ = app.add_subcommand("run", "play a scenario script in the headless host");
    run_->add_option("FILE", file_, "the script, or - for standard input")->required();
    run_->add_flag("--memory", memory_, "keep the profile in memory; the data folder is untouched");
}

int RunCommand::Run(HeadlessHost& host, KeyValueStore& store) const {
    ScenarioRunner runner(host, store, std::cout);
    if (file_ == "-") return runner.Run(std::cin, "-", std::cerr);
    std::ifstream script(file_);
    if (!script) {
        std::cerr << "mergefield-sim: cannot read the script " << file_ << "\n";
        return 2;
    }
    return runner.Run(script, file_, std::cerr);
}

}  // namespace mf
