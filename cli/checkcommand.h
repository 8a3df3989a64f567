// The command line of quiventa-check, apart from main() so that the tests
// can run it in-process too.
#pragma once

#include "core/check/checkreport.h"

#include <functional>
#include <string>

namespace quiventa {

// Exit status: 0 when every file prints as a standard XBM reader shows it,
// 1 when one differs (or --render paints nothing), 2 when one cannot be
// read or changed while it was read, 64 for a wrong command line, 73 when
// a picture or standard output could not be written.
int runCheckCommand(int argc, char **argv);

// The check of one file, mapped, as the command line makes it: a file
// whose size, modification time or identity changed by the time it has
// been read (`afterRead`, for the tests, runs at that moment) is reported
// unreadable, "it changed while it was read".
CheckReport checkMappedFile(const std::string &path, const std::function<void()> &afterRead = {});

} // namespace quiventa
