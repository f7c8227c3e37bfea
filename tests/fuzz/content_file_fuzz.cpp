// A content file read from disk (ContentLoader::ReadFile, then ParseObject): the bytes come
// back exactly as they are in the file, and the JSON either parses to an object with no key
// repeated or is refused with a message naming the file.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "data/content_loader.h"
#include "platform/json_value.h"
#include "tests/fuzz/fuzz_check.h"

namespace mf {
namespace {

using fuzz::Require;

const std::string& Folder() {
    return fuzz::ScratchFolder("mf_fuzz_content");
}

// No object of the value holds a key twice.
bool KeysOnce(const JsonValue& value) {
    for (std::size_t i = 0; i < value.members().size(); ++i) {
        for (std::size_t j = 0; j < i; ++j)
            if (value.members()[j].key == value.members()[i].key) return false;
        if (!KeysOnce(value.members()[i].value)) return false;
    }
    for (const JsonValue& item : value.items())
        if (!KeysOnce(item)) return false;
    return true;
}

void Check(const uint8_t* data, size_t size) {
    const std::string path = Folder() + "/stats.json";
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    std::string text;
    std::string error;
    Require(ContentLoader::ReadFile(path, text, error), "a small regular file is read");
    Require(text == bytes, "the file's bytes are read exactly");
    JsonValue root;
    if (ContentLoader::ParseObject(text, path, root, error)) {
        Require(root.is_object(), "a content file holds an object");
        Require(KeysOnce(root), "no key is read twice");
    } else {
        Require(error.starts_with(path + ": "), "a refusal names the file");
    }
}

}  // namespace
}  // namespace mf

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mf::Check(data, size);
    return 0;
}
