// A broken rule found by a fuzz target: says which rule, then aborts, so
// that libFuzzer keeps the input that broke it.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace quiventa::fuzzing {

inline void require(bool holds, const char *rule) {
    if (holds)
        return;
    std::fprintf(stderr, "rule broken: %s\n", rule);
    std::abort();
}

} // namespace quiventa::fuzzing
