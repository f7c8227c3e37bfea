/*
 * Records a session by standing between the window host and the game's input. Open creates the
 * file and the recorder, Begin hooks into the host, and from then on BeforeFrame applies the
 * feed's pointer state to the input and AfterFrame passes the frame's ad requests to the recorder.
 * The script text runs from the recorder through the stream into DescriptorBuffer, which writes it
 * to the descriptor. Finish comes last and reports whether the writing succeeded.
 */
#include "app/window/window_recording.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/files.h"

namespace mf {

DescriptorBuffer::DescriptorBuffer(int fd) : fd_(fd) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

DescriptorBuffer::~DescriptorBuffer() {
    Drain();
    ::close(fd_);
}

// One write may take only part of the data: if 4096 bytes are pending and 1000 go out, the loop
// goes on with the other 3096. A call interrupted by a signal is repeated.
bool DescriptorBuffer::Drain() {
    const char* at = pbase();
    while (at < pptr()) {
        const ssize_t n = ::write(fd_, at, static_cast<std::size_t>(pptr() - at));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        at += n;
    }
    // What could not be written is dropped: the stream is failed and the recorder says so.
    const bool drained = at == pptr();
    // Emptied even after a failure, so the same bytes are not tried again.
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return drained;
}

DescriptorBuffer::int_type DescriptorBuffer::overflow(int_type c) {
    if (!Drain()) return traits_type::eof();
    // With no character to store this is only a flush, and returning eof would signal failure.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

int DescriptorBuffer::sync() {
    return Drain() ? 0 : -1;
}

std::unique_ptr<WindowRecording> WindowRecording::Open(const std::string& path,
                                                       std::string& error) {
    std::string why;
    const int fd = files::OpenForWrite(path, why);
    if (fd < 0) {
        error = "cannot write the recording " + path + ": " + why;
        return nullptr;
    }
    // From here the recording's buffer owns the descriptor and closes it when destroyed.
    std::unique_ptr<WindowRecording> recording(new WindowRecording(path, fd));
    recording->recorder_ = std::make_unique<ScriptRecorder>(recording->file_);
    recording->feed_.set_sink(recording->recorder_.get());
    return recording;
}

// The host holds plain pointers to this object, so they are taken back here; the host must outlive
// a recording that has begun.
WindowRecording::~WindowRecording() {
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
    host.set_frame_observer(this);
}

bool WindowRecording::Finish() {
    recorder_->Finish();
    return recorder_->ok();
}

// Feed and recorder must agree on the size, so both are told.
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
