/*
 * Turns the command line into an Options record, or into the message that says why it is wrong. A
 * first scan looks for --in-place, one loop over the arguments then fills the record, and a last
 * step checks the finished record against its action, since options can come in different orders.
 * For --render, renderFormat later settles the picture format from the record's OUT and type.
 */
#include "options.h"

#include "language.h"

#include <algorithm>
#include <string_view>

namespace quiventa {
namespace {

// Whether `arg` is the option `name`, given as "--name" or "--name=VALUE".
bool is(std::string_view arg, std::string_view name) {
    // The sizes are compared before the character after the name is read. "--format=" matches,
    // with an empty value, while "--formats" does not.
    return arg == name ||
           (arg.starts_with(name) && arg.size() > name.size() && arg[name.size()] == '=');
}

// Whether the command line asks for --in-place before its "--": --fix then
// takes no OUT.
bool asksInPlace(int argc, char **argv) {
    // Scanned ahead because --fix can stand before --in-place, and the main loop must know on
    // reaching --fix whether the next argument is its OUT or a FILE.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--")
            return false;
        if (arg == "--in-place")
            return true;
    }
    return false;
}

} // namespace

std::variant<Options, std::string> parseOptions(int argc, char **argv) {
    Options o;
    o.inPlace = asksInPlace(argc, argv);
    bool optionsEnd = false;
    // The value of an option given as "--name VALUE" or "--name=VALUE".
    const auto value = [&](int &i, std::string_view arg, std::string_view name, std::string &into) {
        // Callers have matched `arg` with is(), so in the else branch an '=' follows the name and
        // the cut is in range. The index is the loop's own, moved on so that the value is not
        // parsed again: in "--render - a.xbm" it goes from 1 to 2, OUT becomes "-", and the loop
        // goes on with a.xbm.
        if (arg == name) {
            if (++i == argc)
                return false;
            into = argv[i];
        } else {
            into = std::string(arg.substr(name.size() + 1));
        }
        return true;
    };
    const auto setAction = [&](Action action) -> std::optional<std::string> {
        // Check is the starting value and so stands for no action chosen yet. The same action
        // given twice passes, and a later OUT replaces the earlier one.
        if (o.action != Action::Check && o.action != action)
            return cliText("only one of --render, --fix, --diff and --lsp can be given");
        o.action = action;
        return std::nullopt;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // The test for an empty argument comes before its first character is looked at. An empty
        // argument and a lone "-" count as files, and so does everything after "--", even a name
        // such as "-a.xbm".
        if (optionsEnd || arg.empty() || arg[0] != '-' || arg == "-") {
            o.files.emplace_back(arg);
        } else if (arg == "--") {
            optionsEnd = true;
        } else if (arg == "--help" || arg == "-h") {
            // Returns at once, so later arguments are not looked at and the checks after the loop
            // do not run; an error in an earlier argument has already been returned.
            o.action = Action::Help;
            return o;
        } else if (arg == "--version" || arg == "-v") {
            o.action = Action::Version;
            return o;
        } else if (arg == "--in-place") {
            // Read before the loop.
        } else if (arg == "--lsp") {
            if (auto error = setAction(Action::Lsp))
                return *error;
        } else if (is(arg, "--format")) {
            std::string format;
            if (!value(i, arg, "--format", format))
                return cliText("--format needs a value: text or json");
            if (format != "json" && format != "text")
                return cliText("unknown format '{0}': text or json", {format});
            o.json = format == "json";
        } else if (is(arg, "--standard-reader")) {
            std::string reader;
            if (!value(i, arg, "--standard-reader", reader))
                return cliText("--standard-reader needs a value: own or xlib");
            if (reader != "own" && reader != "xlib")
                return cliText("unknown standard reader '{0}': own or xlib", {reader});
            o.reader = reader == "xlib" ? StandardReaderKind::Xlib : StandardReaderKind::Own;
        } else if (is(arg, "--type")) {
            std::string type;
            if (!value(i, arg, "--type", type))
                return cliText("--type needs a value: png, pbm or xbm");
            if (type != "png" && type != "pbm" && type != "xbm")
                return cliText("unknown type '{0}': png, pbm or xbm", {type});
            o.type = type;
        } else if (is(arg, "--render") || is(arg, "--fix") || is(arg, "--diff")) {
            const std::string name(arg.substr(0, arg.find('=')));
            const Action action = name == "--render" ? Action::Render
                                  : name == "--fix"  ? Action::Fix
                                                     : Action::Diff;
            if (auto error = setAction(action))
                return *error;
            if (action == Action::Fix && o.inPlace && arg == name)
                continue; // --fix --in-place FILE...: no OUT
            // An empty OUT, as in "--render=", is refused like a missing one.
            if (!value(i, arg, name, o.out) || o.out.empty())
                return cliText("{0} needs an output file (or - for standard output)", {name});
        } else {
            return cliText("unknown option '{0}'", {std::string(arg)});
        }
    }
    if (o.inPlace && o.action != Action::Fix)
        return cliText("--in-place needs --fix");
    if (std::count(o.files.begin(), o.files.end(), "-") > 1)
        return cliText("standard input (-) can be read only once");
    // Cases that break go on to the test for exactly one FILE below; the others return from here,
    // as --fix --in-place does with its list of files.
    switch (o.action) {
    case Action::Lsp:
        if (!o.files.empty() || o.type || o.json)
            return cliText("--lsp takes no FILE and no other option");
        return o;
    case Action::Check:
        if (o.type)
            return cliText("--type needs --render, --fix or --diff");
        if (o.files.empty())
            return cliText("no FILE given");
        return o;
    case Action::Fix:
        if (o.type && *o.type != "xbm")
            return cliText("--fix writes xbm, not {0}", {*o.type});
        if (o.inPlace) {
            if (o.files.empty())
                return cliText("--fix --in-place needs a FILE");
            if (std::count(o.files.begin(), o.files.end(), "-"))
                return cliText("--in-place fixes files, not standard input");
            return o;
        }
        break;
    case Action::Render:
        // An unset type compares unequal to "xbm" and so passes without a test of its own.
        if (o.type == "xbm")
            return cliText("--render writes png or pbm, not xbm");
        break;
    case Action::Diff:
        if (o.type && *o.type != "png")
            return cliText("--diff writes png, not {0}", {*o.type});
        break;
    case Action::Help:
    case Action::Version:
        return o;
    }
    if (o.files.size() != 1)
        return cliText("{0} takes exactly one FILE", {o.action == Action::Render ? "--render"
                                                      : o.action == Action::Fix  ? "--fix"
                                                                                 : "--diff"});
    return o;
}

#if QUIVENTA_HAVE_PICTURES
std::optional<PictureFormat> renderFormat(const Options &options, std::string &why) {
    const std::optional<PictureFormat> byName = pictureFormatForPath(options.out);
    std::optional<PictureFormat> byType;
    // parseOptions has refused xbm for --render, so a type that is not png is pbm here.
    if (options.type)
        byType = *options.type == "png" ? PictureFormat::Png : PictureFormat::Pbm;
    // "--render a.png --type pbm" is refused rather than letting one of the two win.
    if (byType && byName && *byType != *byName) {
        why = cliText("{0} is named as a {1} picture, but --type asks for {2}",
                      {options.out, *byName == PictureFormat::Png ? "PNG" : "PBM", *options.type});
        return std::nullopt;
    }
    if (!byType && !byName) {
        why = cliText(
            "cannot tell the format of {0}: name it .png or .pbm, or give --type png or pbm",
            {options.out});
        return std::nullopt;
    }
    return byType ? byType : byName;
}

#endif

} // namespace quiventa
