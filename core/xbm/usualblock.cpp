/*
 * Picks the decoding path from an environment variable and the processor's features, the variable
 * taking precedence, and keeps the choice for the process.
 */
#include "usualblock.h"

#include <cstdlib>

#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#endif

namespace quiventa::reading {
namespace {

// Whether the environment variable is set to anything but the empty text.
bool switchedOff(const char *name) {
#if defined(_MSC_VER)
    char *value = nullptr;
    std::size_t length = 0;
    if (_dupenv_s(&value, &length, name) != 0 || value == nullptr)
        return false;
    const bool off = value[0] != '\0';
    // _dupenv_s allocates the copy, so the first character is read before the copy is freed.
    std::free(value);
    return off;
#else
    const char *value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
#endif
}

VectorPath processorPath() {
#ifdef QUIVENTA_X86
#if defined(_MSC_VER) && !defined(__clang__)
    int info[4];
    __cpuid(info, 1);
    // CPUID leaf 1 reports SSSE3 in bit 9 of ECX, stored in info[2].
    const bool ssse3 = ((info[2] >> 9) & 1) != 0;
#else
    __builtin_cpu_init();
    const bool ssse3 = __builtin_cpu_supports("ssse3");
#endif
    if (ssse3)
        return VectorPath::Ssse3;
#endif
    return VectorPath::Plain;
}

VectorPath choosePath() {
    return switchedOff("QUIVENTA_NO_SIMD") ? VectorPath::Plain : processorPath();
}

} // namespace

VectorPath vectorPath() {
    // Threads that make the first call together wait for one initialisation.
    static const VectorPath path = choosePath();
    return path;
}

} // namespace quiventa::reading
