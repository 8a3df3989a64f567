// Starts a program as a process of its own, detached from this one, handing
// over only what a started tool should have: standard input from /dev/null,
// this program's standard output and error, no other descriptor, and the
// environment unchanged.
#pragma once

#include <string>

// Runs the program file at `path` with no arguments beyond its own name,
// never through a shell, and does not wait for it: an intermediate process
// that ends at once makes it the child of the system, so no zombie is left.
// False when the program could not be started (its exec failed).
bool spawnDetached(const std::string &path);
