// The reading made here (readXbmAsXlib) against libX11's own
// (readXbmWithLibX11) on the same bytes, for the tests and the fuzz target
// that hold the one to the other: what differs, in words, or nothing.
#pragma once

#include "core/xlib/standardreading.h"

#include <cstddef>
#include <string>

namespace quiventa::testing {

// Every field is compared even after an earlier one differed, so one result lists all the
// differences, a line for each, with the values of `own` first. An empty string means that all the
// compared fields agree.
inline std::string readingDifference(const StandardReading &own, const StandardReading &xlib) {
    std::string d;
    const auto differs = [&d](const char *what, const std::string &a, const std::string &b) {
        d += std::string(what) + ": own " + a + ", libX11 " + b + "\n";
    };
    if (own.ok != xlib.ok)
        differs("ok", own.ok ? "true" : "false", xlib.ok ? "true" : "false");
    if (own.failure != xlib.failure)
        differs("failure", "'" + own.failure + "'", "'" + xlib.failure + "'");
    // Compared apart from the failure text, so readings with the same words but different refusals
    // still differ; the message shows the refusals as numbers.
    if (own.refusal != xlib.refusal)
        differs("refusal", std::to_string(static_cast<int>(own.refusal)),
                std::to_string(static_cast<int>(xlib.refusal)));
    if (own.failureOffset != xlib.failureOffset)
        differs("failure offset", std::to_string(own.failureOffset),
                std::to_string(xlib.failureOffset));
    // Width and height share one line, so both are printed even when only one differs.
    if (own.width != xlib.width || own.height != xlib.height)
        differs("size", std::to_string(own.width) + " x " + std::to_string(own.height),
                std::to_string(xlib.width) + " x " + std::to_string(xlib.height));
    if (own.xHot != xlib.xHot || own.yHot != xlib.yHot)
        differs("hot spot", std::to_string(own.xHot) + "," + std::to_string(own.yHot),
                std::to_string(xlib.xHot) + "," + std::to_string(xlib.yHot));
    if (own.data != xlib.data) {
        std::size_t i = 0;
        // Both bounds are tested before the bytes are read. Where one reading is the start of the
        // other, i stops at the shorter length: 01 02 against 01 02 03 gives byte 2.
        while (i < own.data.size() && i < xlib.data.size() && own.data[i] == xlib.data[i])
            ++i;
        differs("data", std::to_string(own.data.size()) + " bytes",
                std::to_string(xlib.data.size()) + " bytes, first difference at byte " +
                    std::to_string(i));
    }
    return d;
}

} // namespace quiventa::testing
