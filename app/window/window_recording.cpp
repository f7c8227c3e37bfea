/*
 * Stands between the window's pointer and the game while a session is recorded. Pointer calls
 * collect in the feed, BeforeFrame applies them to the game's input, and AfterFrame hands the
 * recorder that frame's ad requests. The order is Open, Begin, the frames, then Finish.
 */
#include "app/window/window_recording.h"

#include <cerrno>
#include <cstring>
#include <vector>

namespace mf {

std::unique_ptr<WindowRecording> WindowRecording::Open(const std::string& path,
                                                       std::string& error) {
    std::unique_ptr<WindowRecording> recording(new WindowRecording(path));
    // Cleared so that an older failure is not reported as the reason; the stream may also fail
    // without setting it.
    errno = 0;
    recording->file_.open(path, std::ios::out | std::ios::trunc);
    if (!recording->file_) {
        error = "cannot write the recording " + path;
        if (errno != 0) error += std::string(": ") + std::strerror(errno);
        return nullptr;
    }
    recording->recorder_ = std::make_unique<ScriptRecorder>(recording->file_);
    recording->feed_.set_sink(recording->recorder_.get());
    return recording;
}

WindowRecording::~WindowRecording() {
    // The host is known only after Begin. From then on it holds pointers to this object, so it
    // must still be alive here to have them taken back.
    if (host_) {
        host_->set_frame_observer(nullptr);
        host_->set_pointer_sink(host_->direct_pointer_sink());
    }
}

void WindowRecording::Begin(WindowHost& host, uint64_t seed, const KeyValueStore& profile) {
    host_ = &host;
    made_by_ = "mergefield --record " + path_;
    const Vec2 screen = host.drawable_size();
    recorder_->Begin({.made_by = made_by_, .seed = seed, .screen = screen, .profile = &profile});
    feed_.SetScreenSize(screen);
    host.set_pointer_sink(*this);
    // Comes after the recorder's Begin because the host reports the screen size at once, and that
    // call goes straight to the recorder.
    host.set_frame_observer(this);
}

bool WindowRecording::Finish() {
    recorder_->Finish();
    return recorder_->ok();
}

void WindowRecording::ScreenChanged(Vec2 pixels) {
    feed_.SetScreenSize(pixels);
    recorder_->ScreenChanged(pixels);
}

void WindowRecording::BeforeFrame() {
    feed_.Apply(host_->input());
}

void WindowRecording::AfterFrame() {
    const std::vector<ScriptedAdSdk::Request> asked = host_->ads().TakeRequests();
    recorder_->AfterFrame(asked);
}

}  // namespace mf
