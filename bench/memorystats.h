// The process's resident memory as Linux reports it, for the benchmarks
// that measure what a paste or a click costs in memory.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>

namespace quiventa::bench {

// A field of /proc/self/status in kB (VmRSS, VmHWM), or -1 where there is none.
inline long statusKb(const std::string &field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, field.size() + 1, field + ":") == 0)
            return std::atol(line.c_str() + field.size() + 1);
    return -1;
}

// Lets the peak resident size start again from the present one.
inline bool resetPeak() {
    std::ofstream clearRefs("/proc/self/clear_refs");
    clearRefs << "5";
    clearRefs.close();
    return static_cast<bool>(clearRefs);
}

} // namespace quiventa::bench
