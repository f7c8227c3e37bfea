/*
 * Finds the folder that holds the game's content. An explicit option wins; otherwise Candidates
 * builds an ordered list from the program's path and the configured places, and Find takes the
 * first one that Holds accepts. ForThisProgram supplies the running process's own path.
 */
#include "engine/content_folder.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace mf {

namespace fs = std::filesystem;

ContentPlaces ContentPlaces::Built() {
    return ContentPlaces{.from_program = MF_CONTENT_FROM_PROGRAM,
                         .installed = MF_INSTALLED_CONTENT_DIR};
}

std::vector<std::string> ContentFolder::Candidates(std::string_view program,
                                                   const ContentPlaces& places) {
    std::vector<std::string> folders;
    // Names are normalized before they are compared, so two spellings of one folder are listed
    // once: "/opt/bin/../share/" becomes "/opt/share". The length test keeps the root "/" whole.
    auto add = [&folders](const fs::path& folder) {
        std::string name = folder.lexically_normal().string();
        if (name.size() > 1 && name.back() == '/') name.pop_back();
        if (std::find(folders.begin(), folders.end(), name) == folders.end())
            folders.push_back(std::move(name));
    };
    const fs::path program_folder = fs::path(program).parent_path();
    // A relative path would depend on the working folder, so it adds nothing; an empty one ends up
    // here too, leaving only the installed folder.
    if (program_folder.is_absolute()) {
        add(program_folder / places.beside);
        if (!places.from_program.empty()) add(program_folder / places.from_program);
    }
    if (!places.installed.empty()) add(places.installed);
    return folders;
}

bool ContentFolder::Holds(const std::string& folder) {
    std::error_code code;
    // The error_code overload turns a failed lookup into false instead of an exception.
    return fs::is_regular_file(fs::path(folder) / "stats.json", code);
}

std::string ContentFolder::Find(std::string_view option, std::string_view program,
                                const ContentPlaces& places, std::string& error) {
    if (!option.empty()) return std::string(option);
    const std::vector<std::string> folders = Candidates(program, places);
    for (const std::string& folder : folders) {
        if (Holds(folder)) return folder;
    }
    error = "no game content (stats.json) in any of these folders:";
    for (std::size_t i = 0; i < folders.size(); ++i) error += (i == 0 ? " " : ", ") + folders[i];
    error += "; name the folder with --content-dir DIR";
    return {};
}

std::string ContentFolder::ForThisProgram(std::string_view option, std::string& error) {
    std::error_code code;
    const fs::path program = fs::read_symlink("/proc/self/exe", code);
    // If the link cannot be read, an empty path is passed on.
    return Find(option, code ? std::string() : program.string(), ContentPlaces::Built(), error);
}

std::string ContentFolder::Describe(const ContentPlaces& places) {
    std::vector<std::string> parts{places.beside + "/ beside the program"};
    if (!places.from_program.empty()) parts.push_back(places.from_program + " from its folder");
    if (!places.installed.empty()) parts.push_back(places.installed);
    std::string text = "the first of " + parts[0];
    // Three parts a, b, c read "a, b and c"; two read "a and b".
    for (std::size_t i = 1; i < parts.size(); ++i)
        text += (i + 1 == parts.size() ? " and " : ", ") + parts[i];
    return text + " that holds stats.json";
}

}  // namespace mf
