#include "app/record/script_recorder.h"

#include <fmt/format.h>

#include <charconv>
#include <ostream>

#include "platform/assert.h"
#include "platform/log.h"
#include "tools/scenario/profile_write.h"

namespace mf {
namespace {

// The shortest text that reads back as the same float, as the runner reads it.
std::string Number(float value) {
#if defined(__cpp_lib_to_chars)
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
#else
    // The browser build's library has no floating to_chars; fmt's shortest form reads back
    // the same.
    return fmt::format("{}", value);
#endif
}

std::string Point(Vec2 at) {
    return Number(at.x) + " " + Number(at.y);
}

// Text for a comment: one line, whatever the bytes.
std::string OneLine(std::string_view text) {
    std::string line(text);
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    return line;
}

// Why a stored text cannot be a `store string` line, or empty: the runner cuts a line at '#'
// and drops the spaces it ends with.
std::string_view NotALine(std::string_view text) {
    if (text.find('\n') != std::string_view::npos) return "it holds a line break";
    if (text.find('#') != std::string_view::npos) return "it holds a '#'";
    if (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        return "it ends in a space";
    return {};
}

}  // namespace

ScriptRecorder::ScriptRecorder(std::ostream& out, int64_t idle_run_frames)
    : out_(out), idle_run_frames_(idle_run_frames > 0 ? idle_run_frames : 1) {}

ScriptRecorder::~ScriptRecorder() {
    Finish();
}

void ScriptRecorder::Begin(const RecordingStart& start) {
    MF_ASSERT(!begun_, "Begin starts a recording once, before its first frame");
    begun_ = true;
    Line("# A session of mergefield, recorded by " + OneLine(start.made_by) + ".");
    Line("# Replay it headless on a throw-away profile: mergefield-sim run FILE --memory --hash");
    Line("# (or --data-dir on a fresh folder; the store lines set the profile it started from).");
    Line("seed " + std::to_string(start.seed));
    WriteScreen(start.screen);
    if (start.profile) WriteProfile(*start.profile);
}

void ScriptRecorder::WriteProfile(const KeyValueStore& profile) {
    for (const KeyValueStore::Entry& entry : profile.Entries()) {
        const std::string value =
            entry.is_int ? std::to_string(entry.int_value) : entry.string_value;
        ProfileWrite write;
        // The runner's own checks: a line it would refuse is left out, saying why.
        std::string why = CheckProfileWrite(
            entry.key, value, entry.is_int ? ProfileWrite::As::Integer : ProfileWrite::As::Text,
            write);
        if (why.empty() && !entry.is_int) why = NotALine(value);
        if (!why.empty()) {
            Line("# not replayed: the stored " + OneLine(entry.key) + " (" + OneLine(why) + ")");
            continue;
        }
        Line(std::string("store ") + (entry.is_int ? "int " : "string ") + entry.key + " " + value);
    }
}

void ScriptRecorder::ScreenChanged(Vec2 pixels) {
    MF_ASSERT(!frame_open_,
              "ScreenChanged comes between frames: after AfterFrame, before BeforeFrame");
    // Before Begin there is nothing to write: Begin writes the size it is given.
    if (!begun_ || finished_ || !(pixels.x >= 1 && pixels.y >= 1) || pixels == screen_) return;
    WriteIdleRun();
    WriteScreen(pixels);
}

void ScriptRecorder::WriteScreen(Vec2 pixels) {
    screen_ = pixels;
    Line("screen " + Point(pixels));
}

void ScriptRecorder::BeforeFrame(const FeedStep& step) {
    MF_ASSERT(begun_, "Begin the recording before its first frame");
    MF_ASSERT(!frame_open_, "each BeforeFrame is followed by the frame's AfterFrame");
    if (finished_) return;
    frame_open_ = true;
    step_ = step;
}

void ScriptRecorder::AfterFrame(std::span<const ScriptedAdSdk::Request> requests) {
    if (finished_) return;
    MF_ASSERT(frame_open_, "AfterFrame follows the frame's BeforeFrame");
    frame_open_ = false;
    ++frames_;
    // An outcome is taken when the game asks for it: its line goes before the frame's.
    bool outcomes = false;
    for (const ScriptedAdSdk::Request& request : requests) {
        // A request that never reached a show (nothing loaded, or before the level gate) took
        // no outcome, and replays the same without one.
        if (!request.outcome_taken) continue;
        const char* line = nullptr;
        if (request.outcome_kind == ScriptedAdSdk::Kind::Rewarded)
            line = request.answered ? "ad rewarded complete" : "ad rewarded fail";
        else if (request.outcome_kind == ScriptedAdSdk::Kind::Interstitial)
            line = request.answered ? "ad interstitial shown" : "ad interstitial none";
        if (!line) continue;  // a banner has no outcome to script
        if (!outcomes) WriteIdleRun();
        outcomes = true;
        Line(line);
    }
    switch (step_.kind) {
        case FeedStep::Kind::None:
            if (++idle_ >= idle_run_frames_) WriteIdleRun();
            return;
        case FeedStep::Kind::Press:
            WriteIdleRun();
            Line("press " + Point(step_.position));
            return;
        case FeedStep::Kind::Move:
            WriteIdleRun();
            Line("move " + Point(step_.position));
            return;
        case FeedStep::Kind::Release:
            WriteIdleRun();
            Line("release");
            return;
    }
}

void ScriptRecorder::WriteIdleRun() {
    if (idle_ == 0) return;
    Line("frames " + std::to_string(idle_));
    idle_ = 0;
}

void ScriptRecorder::Finish() {
    if (!begun_ || finished_) return;
    // A frame begun and never ended was not stepped to its end: it is not written.
    frame_open_ = false;
    WriteIdleRun();
    Line("# end of the recording: " + std::to_string(frames_) + " frames");
    finished_ = true;
}

void ScriptRecorder::Line(std::string_view text) {
    if (failed_) return;
    out_ << text << '\n';
    out_.flush();
    if (out_) return;
    failed_ = true;
    log::Error("record: the script cannot be written on; it ends after {} frames", frames_);
}

}  // namespace mf
