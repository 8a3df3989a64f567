/*
 * Makes XBM text that meets the check, either from a file's bytes or from a bitmap. For bytes, the
 * check runs once and its remedy picks the path: fail, copy, apply the edits, or take the
 * rewritten text the check already carries. For a bitmap, the size is tested first, then the text
 * is laid out anew and handed out only if reading it back gives the same pixels and a matching
 * verdict. Both paths report failure as a result with error words and an empty text.
 */
#include "fixtext.h"

#include "core/check/checkreport.h"
#include "core/check/xbmcheck.h"
#include "core/text/pastedtext.h"
#include "core/xlib/standardreader.h"
#include "core/xlib/xlibheader.h"

#include <algorithm>
#include <bit>
#include <optional>

namespace quiventa {
namespace {

// Why no picture can be made, or nothing.
std::optional<Words> beyondPen(int width, int height) {
    // Both limits are inclusive, and only upper bounds are tested, so a zero or negative size
    // passes here.
    if (width <= kFixMaxWidth && height <= kFixMaxHeight)
        return std::nullopt;
    return Words{Message::FixBeyondPen,
                 {std::to_string(width), std::to_string(height), std::to_string(kFixMaxWidth),
                  std::to_string(kFixMaxHeight)},
                 {}};
}

// A fix that failed for `why`.
void failWith(FixedText &fixed, const Words &why) {
    // Both fields are set together because ok() looks at `error` alone, while a front end words
    // `errorText`.
    fixed.errorText = templateTextOf(why);
    fixed.error = fixed.errorText.english();
}

FixedText checked(std::string text, const Bitmap &bitmap) {
    FixedText fixed;
    if (std::string fault = faultOfFixedText(text, bitmap); !fault.empty()) {
        failWith(fixed, Words{Message::FixFailsOwnCheck, {fault}, {}});
        return fixed;
    }
    fixed.text = std::move(text);
    return fixed;
}

} // namespace

FixedText fixXbmBytes(std::string_view bytes, std::string_view fallbackName) {
    FixedText fixed;
    std::string storage;
    const CheckReport report = checkXbm(std::string(fallbackName), checkInputOf(bytes, storage));
    switch (report.remedy) {
    case Remedy::Impossible:
        // If the standard reader did read the file, the check's own words say why no remedy
        // exists; otherwise the reader's refusal is nested in the message.
        failWith(fixed, report.standard.ok ? report.noRemedyWords
                                           : Words{Message::FixNoPictureToKeep,
                                                   {},
                                                   {{0, refusalWords(report.standard.failureWords,
                                                                     report.standard.failure)}}});
        return fixed;
    case Remedy::NoneNeeded:
        fixed.how = FixedText::How::Kept;
        fixed.text = std::string(bytes);
        return fixed;
    case Remedy::Edits:
        fixed.how = FixedText::How::Edited;
        fixed.text = withEditsMade(bytes, report.findings).value_or(std::string());
        // Counts edits, not findings: two findings with one and two edits give 3.
        for (const Finding &f : report.findings)
            fixed.edits += f.edits.size();
        break;
    case Remedy::Rewrite:
        fixed.how = FixedText::How::Rewritten;
        // Relies on the check putting the whole new text in the first edit of its last finding;
        // both lists must be non-empty here.
        fixed.text = report.findings.back().edits.front().text;
        break;
    }
    const StandardReading &before = report.standard;
    // A negative xHot means no hot spot, so the note appears only when the file had one and the
    // new text has none.
    if (before.xHot >= 0 && xlibReadHeader(fixed.text).xHot < 0)
        fixed.notes.push_back(
            templateTextOf(Words{Message::FixHotSpotDropped,
                                 {std::to_string(before.xHot), std::to_string(before.yHot)},
                                 {}}));
    return fixed;
}

FixedText xbmTextForBitmap(const Bitmap &bitmap, std::string_view name) {
    // Must come before beyondPen, which would let an empty picture through.
    if (bitmap.width <= 0 || bitmap.height <= 0) {
        FixedText fixed;
        failWith(fixed, Words{Message::FixNoPixels, {}, {}});
        return fixed;
    }
    if (std::optional<Words> beyond = beyondPen(bitmap.width, bitmap.height)) {
        FixedText fixed;
        failWith(fixed, *beyond);
        return fixed;
    }
    return checked(xbmTextOf(bitmap, identifierFrom(name), LineEnd::Lf), bitmap);
}

std::string faultOfFixedText(std::string_view text, const Bitmap &expected) {
    StandardReading standard = readStandardXbm(text);
    if (!standard.ok)
        return standard.failure;
    // The sizes must agree before the loop, which indexes both pictures with the expected row
    // length.
    if (standard.width != expected.width || standard.height != expected.height)
        return "the standard reader reads " + std::to_string(standard.width) + " x " +
               std::to_string(standard.height) + " pixels, not " + std::to_string(expected.width) +
               " x " + std::to_string(expected.height);
    // Row by row, a byte at a time, the bits beyond the width masked.
    const std::size_t rowBytes = expected.rowBytes();
    const unsigned lastBits = expected.width % 8;
    // Width 10 leaves 2 bits, so the mask is 0x03; width 16 leaves 0, so the whole last byte
    // counts.
    const auto lastMask = static_cast<std::uint8_t>(lastBits == 0 ? 0xFF : (1u << lastBits) - 1);
    for (int y = 0; y < expected.height; ++y)
        for (std::size_t i = 0; i < rowBytes; ++i) {
            const std::size_t at = static_cast<std::size_t>(y) * rowBytes + i;
            const std::uint8_t mask = i + 1 == rowBytes ? lastMask : 0xFF;
            const auto changed =
                static_cast<std::uint8_t>((standard.data[at] ^ expected.data[at]) & mask);
            // The lowest bit is the leftmost pixel: 0x04 in byte 1 of a row names x = 8 + 2 = 10.
            if (changed != 0)
                return "the standard reader reads another pixel at (" +
                       std::to_string(8 * i + static_cast<std::size_t>(std::countr_zero(changed))) +
                       ", " + std::to_string(y) + ")";
        }
    std::string storage;
    // Equal pixels are not enough: the text must also get the SameAsStandard verdict.
    const CheckReport report = checkXbm("fixed", checkInputOf(text, storage));
    if (report.verdict != Verdict::SameAsStandard) {
        std::string why = "its verdict is " + std::to_string(static_cast<int>(report.verdict));
        if (!report.findings.empty())
            why += ": " + report.findings.front().message;
        return why;
    }
    return {};
}

} // namespace quiventa
