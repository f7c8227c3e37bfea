/*
 * Draws a one-line progress display by returning to the line's start and overwriting it. Update
 * throttles the drawing and has Line compose the text at a fixed width; Finish blanks it. shown_
 * links them: Update sets it when it draws, and Finish does nothing without it.
 */
#include "tools/campaign/progress_bar.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <string>

namespace mf {
namespace {

constexpr auto kRedrawEvery = std::chrono::milliseconds(100);

// The status cut to a number of columns without splitting a character; control characters
// would move the cursor off the line.
std::string Fit(std::string_view status, size_t columns) {
    std::string out;
    size_t used = 0;
    for (const char c : status) {
        const bool continuation = (static_cast<unsigned char>(c) & 0xC0) == 0x80;
        // Stops only before a new character, so the last one that fits keeps its trailing bytes.
        if (!continuation && used == columns) break;
        if (!continuation) ++used;
        out += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c;
    }
    return out;
}

}  // namespace

ProgressBar::ProgressBar(std::FILE* out, int32_t total)
    : out_(out), total_(std::max(total, 0)), terminal_(out && isatty(fileno(out)) == 1) {}

ProgressBar::~ProgressBar() {
    Finish();
}

std::string ProgressBar::Line(int32_t done, int32_t total, std::string_view status) {
    total = std::max(total, 0);
    done = std::clamp(done, 0, total);
    // 12 of 50 gives 240 / 50 = 4 cells; 64 bits keep the product from overflowing.
    const int filled = total > 0 ? static_cast<int>(int64_t{done} * kBarCells / total) : 0;
    std::string line = fmt::format("[{}{}]  {}/{}  ", std::string(filled, '#'),
                                   std::string(kBarCells - filled, '-'), done, total);
    line += Fit(status, kColumns - std::min<size_t>(line.size(), kColumns));
    // Counts characters, since padding by bytes would fall short for multi-byte text.
    const size_t columns = static_cast<size_t>(std::count_if(line.begin(), line.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
    line.append(kColumns - std::min<size_t>(columns, kColumns), ' ');
    return line;
}

void ProgressBar::Update(int32_t done, std::string_view status) {
    if (!terminal_) return;
    const auto now = std::chrono::steady_clock::now();
    // The first draw and the final one skip the time limit.
    if (shown_ && done < total_ && now - last_drawn_ < kRedrawEvery) return;
    last_drawn_ = now;
    shown_ = true;
    std::fputs(("\r" + Line(done, total_, status)).c_str(), out_);
    std::fflush(out_);
}

void ProgressBar::Finish() {
    if (!shown_) return;
    shown_ = false;
    std::fputs(("\r" + std::string(kColumns, ' ') + "\r").c_str(), out_);
    std::fflush(out_);
}

}  // namespace mf
