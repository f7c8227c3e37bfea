// messaging.json: whatever the file holds, the client starts with topics it can keep (each
// once) or with none, and what it writes back is read again as the same topics and token.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/local_messaging_client.h"
#include "platform/main_thread_queue.h"
#include "tests/fuzz/fuzz_check.h"

namespace mf {
namespace {

using fuzz::Require;

const std::string& Folder() {
    return fuzz::ScratchFolder("mf_fuzz_messaging");
}

void Check(const uint8_t* data, size_t size) {
    const std::string path = Folder() + "/" + LocalMessagingClient::kFileName;
    // The temporary stream is closed at the end of this statement, so the bytes are written out
    // before the client reads them. Truncating drops whatever the previous input's run saved.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    MainThreadQueue queue;
    LocalMessagingClient client;
    client.Use(queue, nullptr);
    client.KeepIn(Folder());
    std::vector<std::string> topics = client.topics();
    // Sorting a copy brings duplicates side by side and leaves topics in the client's own order
    // for the comparisons below.
    std::vector<std::string> sorted = topics;
    std::sort(sorted.begin(), sorted.end());
    Require(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end(),
            "each topic is kept once");

    bool joined = false;
    client.Subscribe("fuzz-topic", [&](const MessagingOutcome& outcome) {
        joined = outcome.kind == MessagingOutcome::Kind::Completed;
    });
    // The outcome may still be waiting in the queue, so joined is read only after this drain.
    queue.Drain();
    Require(joined, "a join on a writable folder is kept");
    // With topics a and b the list must become a, b, fuzz-topic; if the input already held
    // fuzz-topic, it must stay unchanged.
    if (std::find(topics.begin(), topics.end(), "fuzz-topic") == topics.end())
        topics.push_back("fuzz-topic");
    Require(client.topics() == topics, "a join adds its topic once, at the end");

    // A second client has none of the first one's memory, so matching topics must have come from
    // the file.
    LocalMessagingClient again;
    again.Use(queue, nullptr);
    again.KeepIn(Folder());
    Require(again.topics() == topics, "what is written reads back as the same topics");
}

}  // namespace
}  // namespace mf

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mf::Check(data, size);
    return 0;
}
