// quiventa-check --lsp: the language server on standard input and output.
#pragma once

namespace quiventa {

// Serves until "exit" or the end of standard input; returns the exit
// status (0 after a "shutdown", 1 otherwise).
int runLanguageServer();

} // namespace quiventa
