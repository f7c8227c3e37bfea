// Runs saved inputs through a fuzz target without libFuzzer, so that the ordinary sanitizer
// build replays the seed corpus and every crash found as regression cases.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

namespace fs = std::filesystem;

// Every regular file of a folder (not its sub-folders), or the file itself; a missing folder
// holds nothing (no crash of that target was found yet). Dot files are notes, not inputs.
void Collect(const fs::path& path, std::vector<fs::path>& inputs) {
    std::error_code error;
    if (fs::is_regular_file(path, error)) {
        inputs.push_back(path);
        return;
    }
    if (!fs::is_directory(path, error)) return;
    for (const fs::directory_entry& entry : fs::directory_iterator(path, error)) {
        if (entry.is_regular_file(error) && entry.path().filename().string().front() != '.')
            inputs.push_back(entry.path());
    }
}

bool Replay(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A buffer of exactly the input's size, as libFuzzer gives: a read past its end is caught.
    auto copy = std::make_unique<uint8_t[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), copy.get());
    LLVMFuzzerTestOneInput(copy.get(), bytes.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) Collect(argv[i], inputs);
    std::sort(inputs.begin(), inputs.end());
    if (inputs.empty()) {
        std::fprintf(stderr, "replay: no inputs in the folders given\n");
        return 1;
    }
    for (const fs::path& path : inputs) {
        // Named before it runs, so that a crash shows which input caused it.
        std::fprintf(stderr, "replay: %s\n", path.c_str());
        if (!Replay(path)) {
            std::fprintf(stderr, "replay: cannot read %s\n", path.c_str());
            return 1;
        }
    }
    std::fprintf(stderr, "replay: %zu inputs ran clean\n", inputs.size());
    return 0;
}
