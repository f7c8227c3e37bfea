#pragma once

#include <CLI/CLI.hpp>

#include <iostream>
#include <sstream>
#include <string>

#include "tools/scenario/quoted.h"

namespace mf {

// What a program returns for a command line CLI11 refused (or a --help it answered): 0 for
// help, 2 for a bad line. CLI11 echoes the words it refuses; they are escaped on the way to the
// terminal, so an argument cannot retitle or reprogram it.
inline int ParseErrorExit(CLI::App& app, const CLI::ParseError& error) {
    std::ostringstream out, err;
    const int code = app.exit(error, out, err);
    std::cout << out.str();
    std::string safe;
    AppendTerminalSafe(safe, err.str(), /*keep_newlines=*/true);
    std::cerr << safe;
    return error.get_exit_code() == 0 ? 0 : (code == 0 ? 0 : 2);
}

}  // namespace mf
