// The one check of the bytes, as every caller makes it (checkXbm), for the
// tests that check a file's bytes in one call.
#pragma once

#include "core/check/xbmcheck.h"

#include <string>
#include <string_view>

namespace quiventa::testing {

inline CheckReport checkOf(std::string name, std::string_view bytes) {
    std::string storage;
    return checkXbm(std::move(name), checkInputOf(bytes, storage));
}

} // namespace quiventa::testing
