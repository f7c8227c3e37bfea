#pragma once

#include <array>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

#include "app/record/pointer_feed.h"
#include "app/record/script_recorder.h"
#include "app/window/pointer_sink.h"
#include "app/window/window_host.h"
#include "platform/key_value_store.h"

namespace mf {

// The recording's own file, written through a descriptor the files API opened (never through a
// link, only into a regular file); each flush reaches the file, so a crash keeps what was
// recorded up to the last whole line.
class DescriptorBuffer final : public std::streambuf {
public:
    explicit DescriptorBuffer(int fd);
    ~DescriptorBuffer() override;
    DescriptorBuffer(const DescriptorBuffer&) = delete;
    DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    bool Drain();

    int fd_;
    std::array<char, 4096> buffer_{};
};

// `--record FILE`: the window's pointer goes through the feed, which hands the game one
// transition a frame, and every frame is written to FILE as a scenario script that
// `mergefield-sim run` replays to the same state and step hash.
class WindowRecording final : public PointerSink, public FrameObserver {
public:
    // Nothing, with the reason, when the file cannot be written.
    static std::unique_ptr<WindowRecording> Open(const std::string& path, std::string& error);
    ~WindowRecording() override;

    // Before the scene boots: writes the start (the seed, the screen, the profile as it is
    // now) and takes the host's pointer and frames from here on.
    void Begin(WindowHost& host, uint64_t seed, const KeyValueStore& profile);
    // Writes the frames not yet written; false when any write failed.
    bool Finish();

    void PointerDown(Vec2 position) override { feed_.Down(position); }
    void PointerMove(Vec2 position) override { feed_.Move(position); }
    void PointerUp(Vec2 position) override { feed_.Up(position); }

    void ScreenChanged(Vec2 pixels) override;
    void BeforeFrame() override;
    void AfterFrame() override;

private:
    WindowRecording(std::string path, int fd)
        : path_(std::move(path)), buffer_(fd), file_(&buffer_) {}

    std::string path_;
    std::string made_by_;
    DescriptorBuffer buffer_;
    std::ostream file_;
    PointerFeed feed_;
    std::unique_ptr<ScriptRecorder> recorder_;
    WindowHost* host_ = nullptr;
};

}  // namespace mf
