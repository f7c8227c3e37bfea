#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mf {

// Where a program reads the game's content (stats.json, levels.json, layout.json, theme.json,
// sounds/) when no --content-dir is given, relative to the program itself so that a build tree
// and an installed copy both start from any working folder.
struct ContentPlaces {
    // Beside the program: the build tree links the source's content folder here.
    std::string beside = "content";
    // From the program's folder to the data folder of its prefix (bin/ to share/mergefield/),
    // so that an install moved to another prefix still finds its own content.
    std::string from_program;
    // The data folder of the prefix the build was configured to install into.
    std::string installed;

    // The places this build was configured with.
    static ContentPlaces Built();
};

class ContentFolder {
public:
    // The folders to look in, in order, for the program at `program` (a full path, or empty
    // when unknown), each named once.
    static std::vector<std::string> Candidates(std::string_view program,
                                               const ContentPlaces& places);
    // True when `folder` holds the content's first file, stats.json.
    static bool Holds(const std::string& folder);
    // `option` when given (its loader then names whatever is missing from it), else the first
    // candidate that holds content. Empty, with `error` naming every folder tried, when none.
    static std::string Find(std::string_view option, std::string_view program,
                            const ContentPlaces& places, std::string& error);
    // Find for this process, whose path is read from /proc/self/exe.
    static std::string ForThisProgram(std::string_view option, std::string& error);
    // The lookup in words, for --help.
    static std::string Describe(const ContentPlaces& places);
};

}  // namespace mf
