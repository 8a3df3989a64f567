// The one entry point of every check: the command line's, the window's
// Check... and Fix Text, the tests' and the fuzz targets'. Each gives the
// same input, so that the same file gets the same answer everywhere.
#pragma once

#include "core/check/checkreport.h"
#include "core/memory/readpages.h"
#include "core/work/workprogress.h"

#include <string>
#include <string_view>

namespace quiventa {

// What a check reads: the file's bytes (for a text typed or pasted, the
// bytes the text stands for as it is saved: UTF-8, CR LF), which the
// standard reader reads and the findings' places and edits refer to; and
// the text the printing product's rules read, textAsPasted of the bytes.
// The map between the two is that function's (byteOffsetsOfText).
struct CheckInput {
    std::string_view bytes;
    std::string_view text;
    // The open regular file whose whole content the bytes are, or -1: the
    // standard reader may read the file itself (see StandardReader).
    int descriptor = -1;
    // Told of the pages each pass has read, when the bytes are a mapped
    // file's (see memory::ReadPages).
    const memory::ReadPages *pages = nullptr;
};

// The input for `bytes`; the text is made into `storage` when the bytes
// are not their own text.
CheckInput checkInputOf(std::string_view bytes, std::string &storage, int descriptor = -1);

// Checks the input: the report of its findings, their edits and what makes
// it print right (see Remedy), the edits made and checked again before the
// report says they do. `progress` hears of each stage and can stop the
// check (WorkCancelled). Fills what `keep` points to.
CheckReport checkXbm(std::string name, const CheckInput &input,
                     const WorkProgress &progress = WorkProgress::none(),
                     const CheckKeeps &keep = {});

// Reads the file and checks it; a file that cannot be read gives a report
// with fileError set and the verdict Unreadable.
CheckReport checkXbmFile(const std::string &path);

// The bytes with every edit of the report's findings made; nothing when
// two edits overlap.
std::optional<std::string> withEditsMade(std::string_view bytes,
                                         const std::vector<Finding> &findings);

// Whether two standard readings show the same picture: the same size and,
// inside it, the same black pixels (padding bits and the hot spot aside).
bool samePicture(const StandardReading &a, const StandardReading &b);

} // namespace quiventa
