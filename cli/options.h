// quiventa-check's command line, parsed into one record before anything
// runs: which action, on which files, with which options.
#pragma once

#include "core/png/picturewriter.h"
#include "core/xlib/standardreader.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quiventa {

enum class Action {
    Check,   // the report of each FILE
    Render,  // --render OUT FILE
    Fix,     // --fix OUT FILE, or --fix --in-place FILE...
    Diff,    // --diff OUT FILE
    Lsp,     // --lsp
    Help,    // --help
    Version, // --version
};

struct Options {
    Action action = Action::Check;
    std::vector<std::string> files;
    // OUT of --render, --fix and --diff; empty for --fix --in-place.
    std::string out;
    bool inPlace = false;
    bool json = false;
    // The format --type names, when given (xbm only for --fix).
    std::optional<std::string> type;
    std::optional<StandardReaderKind> reader;
};

// The options of argv, or why the command line is wrong (the message
// without the program's name, in the user's language).
std::variant<Options, std::string> parseOptions(int argc, char **argv);

// The picture format --render writes: --type's, else OUT's extension's;
// nothing (with the reason, in the user's language) when neither tells it
// or they disagree. Only in a build with the picture libraries.
std::optional<PictureFormat> renderFormat(const Options &options, std::string &why);

} // namespace quiventa
