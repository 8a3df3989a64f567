#include "usualblock.h"

#include <cstdlib>

#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#endif

namespace quiventa::reading {
namespace {

bool switchedOff() {
#if defined(_MSC_VER)
    char *value = nullptr;
    std::size_t length = 0;
    if (_dupenv_s(&value, &length, "QUIVENTA_NO_SIMD") != 0 || value == nullptr)
        return false;
    const bool off = value[0] != '\0';
    std::free(value);
    return off;
#else
    const char *value = std::getenv("QUIVENTA_NO_SIMD");
    return value != nullptr && value[0] != '\0';
#endif
}

bool processorHasIt() {
#ifdef QUIVENTA_X86
#if defined(_MSC_VER) && !defined(__clang__)
    int info[4];
    __cpuid(info, 1);
    return (info[2] >> 9) & 1;
#else
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3");
#endif
#else
    return false;
#endif
}

} // namespace

bool vectorPathOn() {
    static const bool on = processorHasIt() && !switchedOff();
    return on;
}

} // namespace quiventa::reading
