#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace mf {

// One line on a terminal that shows how far a long run has come:
//   [##########----------]  12/50  level 13, try 2
// It draws only when its stream is a terminal, so that a redirected output (a log, a pipe)
// holds the run's results and nothing else.
class ProgressBar {
public:
    ProgressBar(std::FILE* out, int32_t total);
    // Clears a line still standing, so that whatever is printed next starts on a clean line.
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // Redraws at most every 100 ms of wall time, and always once done reaches the total.
    void Update(int32_t done, std::string_view status);
    // Clears the line.
    void Finish();

    // The line drawn for these figures, without its leading carriage return: at most
    // kColumns wide, padded with spaces to it so that it covers a longer line before it.
    static std::string Line(int32_t done, int32_t total, std::string_view status);

    static constexpr int kColumns = 79;
    static constexpr int kBarCells = 20;

private:
    std::FILE* out_;
    int32_t total_;
    bool terminal_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point last_drawn_;
};

}  // namespace mf
