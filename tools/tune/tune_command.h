#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <string>

namespace mf {

// `mergefield-sim tune`: searches the stat and level tables toward a designer's target (see
// docs/campaign.md), playing the campaign in child processes of this program, and writes the
// best tables found with a report and a chart of target against result.
class TuneCommand {
public:
    // Registers the subcommand on `app`; the object must outlive the parse.
    explicit TuneCommand(CLI::App& app);

    bool requested() const { return command_->parsed(); }

    // `program` is this binary, `content_dir` the tables the search starts from, `seed` the
    // first of the seeds. The exit status: 0 with the target met, 4 with the tables written
    // but the target not met, 2 for a target or an output folder that cannot be used, 3 when
    // a campaign could not be played.
    int Run(const std::string& program, uint64_t seed, int fps,
            const std::string& content_dir) const;

private:
    CLI::App* command_;
    std::string target_;
    std::string out_;
    int32_t seeds_ = 8;
    int32_t jobs_ = 1;
    int32_t repairs_ = 0;
    bool quiet_ = false;
};

}  // namespace mf
