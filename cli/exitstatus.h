// quiventa-check's exit statuses, one table: what each means is said once,
// here and in the usage text and manual page made from the same words.
#pragma once

namespace quiventa {

enum class ExitStatus : int {
    Same = 0,         // every file prints as a standard XBM reader shows it
    Differs = 1,      // one prints differently (or --render paints nothing,
                      // --diff finds pixels that differ)
    Unreadable = 2,   // a file cannot be read, changed while it was read, or
                      // --fix or --diff has no picture to keep
    Usage = 64,       // a wrong command line (sysexits' EX_USAGE)
    Unavailable = 69, // this build cannot do what is asked: a picture
                      // option where the picture libraries are missing
                      // (EX_UNAVAILABLE)
    CannotWrite = 73  // a picture, fixed text or the report could not be
                      // written (EX_CANTCREAT)
};

constexpr int exitCode(ExitStatus status) { return static_cast<int>(status); }

} // namespace quiventa
