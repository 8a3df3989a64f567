// Arbitrary bytes given to quiventa-check --fix: whenever there is a fixed
// text, its check verdict is 0, the standard reader reads from it exactly
// the picture it read from the bytes (or, for a PNG or PNM picture, the
// picture's pixels), and fixing the fixed text gives the same bytes.
// Refusals say why. Pictures whose decoding fails must fail cleanly.
#include "core/check/checkreport.h"
#include "core/fix/fixtext.h"
#include "core/fix/picturefile.h"
#include "core/text/pastedtext.h"
#include "core/xlib/standardreader.h"
#include "fuzzcheck.h"
#include "tests/support/checkof.h"
#include "tests/support/standardpixels.h"

#include <cstddef>
#include <cstdint>
#include <string>

using quiventa::fuzzing::require;
using quiventa::testing::samePixels;

// As for the check target: Xlib asks malloc for what a few bytes declare.
extern "C" const char *__asan_default_options() {
    return "allocator_may_return_null=1:max_allocation_size_mb=256:quarantine_size_mb=64";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const quiventa::FixedText fixed = quiventa::fixFileBytes(bytes, "fuzz");
    require(fixed.error.empty() != fixed.text.empty(),
            "a fix has a text or a reason, never both and never neither");
    if (!fixed.ok()) {
        require(fixed.error.find("fault of this program") == std::string::npos,
                "the fixed text passes its own check");
        return 0;
    }
    const quiventa::StandardReading again = quiventa::readStandardXbm(fixed.text);
    require(again.ok, "the standard reader reads the fixed text");
    if (quiventa::inputKindOf(bytes) == quiventa::InputKind::Xbm) {
        require(samePixels(quiventa::readStandardXbm(bytes), again),
                "the fixed text reads as the file's own picture");
    } else {
        std::string error;
        const auto picture = quiventa::readPictureFile(bytes, error);
        if (picture) {
            bool same = picture->width == again.width && picture->height == again.height;
            for (int y = 0; same && y < again.height; ++y)
                for (int x = 0; same && x < again.width; ++x)
                    same = picture->black(x, y) == again.black(x, y);
            require(same, "the fixed text reads as the picture's pixels");
        }
    }
    const quiventa::CheckReport report = quiventa::testing::checkOf("fixed", fixed.text);
    require(report.verdict == quiventa::Verdict::SameAsStandard, "the fixed text's verdict is 0");
    require(quiventa::fixXbmBytes(fixed.text, "other").text == fixed.text,
            "fixing a fixed text changes nothing");
    if (fixed.how == quiventa::FixedText::How::Kept)
        require(fixed.text == bytes, "a file that prints right comes back byte for byte");
    return 0;
}
