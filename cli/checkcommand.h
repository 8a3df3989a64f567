// The command line of quiventa-check, apart from main() so that the tests
// can run it in-process too.
#pragma once

namespace quiventa {

// Exit status: 0 when every file prints as a standard XBM reader shows it,
// 1 when one differs (or --render paints nothing), 2 when one cannot be
// read, 64 for a wrong command line.
int runCheckCommand(int argc, char **argv);

} // namespace quiventa
