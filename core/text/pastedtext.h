// Bytes as the text box reads them back after they were pasted into it.
//
// Every source of text (a file, a drop, the command line, quiventa-check)
// goes through this one function, so that they can never read a text
// differently from a paste of the same bytes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quiventa {

// The text that the bytes give once pasted into an empty Text1 and read
// back for "Draw Image":
// - the bytes are read as UTF-8 the way Qt's QString::fromUtf8 reads them:
//   a UTF-8 byte-order mark at the very start is dropped, every byte that
//   does not start a valid sequence becomes U+FFFD (so a truncated or
//   overlong sequence gives one U+FFFD per byte), NUL and the other control
//   characters stay as they are;
// - every line break of the box becomes CR LF: CR LF, a lone CR, a lone LF,
//   and U+2028, U+2029, U+FDD0 and U+FDD1, which the box also turns into
//   line breaks.
// The result is UTF-8.
std::string textAsPasted(std::string_view bytes);

// The same into `text`, reusing its storage.
void textAsPasted(std::string_view bytes, std::string &text);

// The same without a copy where none is needed: `bytes` itself when they
// already are their own text (CR LF line breaks only, valid UTF-8 without
// the line breaks of the box, no byte-order mark at the start), otherwise
// the text written into `storage`.
std::string_view textAsPastedView(std::string_view bytes, std::string &storage);
// Whether the bytes are their own text in that sense.
bool isOwnText(std::string_view bytes);

// The text of bytes that follow others in a file, cut after a line break
// or at an ASCII character: the same as textAsPasted, except that a
// byte-order mark at their start is kept (only the file's start loses it).
// The text of a file is that of its first part joined with this of the
// rest.
void textAsPastedContinued(std::string_view bytes, std::string &text);

// Where each of the text offsets lies in the bytes the text was made of:
// `offsets` (sorted, ascending) of textAsPasted(bytes) become offsets in
// `bytes`. An offset inside what one change made (the U+FFFD of an invalid
// byte, the CR LF of a lone CR) becomes the start of the bytes it came
// from; the text's end becomes the bytes' end. One pass over the bytes,
// however many offsets.
void byteOffsetsOfText(std::string_view bytes, std::vector<std::size_t> &offsets);

// The other way: where byte offsets of `bytes` lie in textAsPasted(bytes),
// asked for in ascending order, each found from the one before. A byte
// inside what one change made (the bytes of an invalid sequence, a lone CR)
// lies at the start of what they made; the byte-order mark at the start
// lies at 0; the bytes' end at the text's end.
class TextOffsetsOfBytes {
public:
    explicit TextOffsetsOfBytes(std::string_view bytes);
    std::size_t textOffset(std::size_t byteOffset);
    // The other way, in the same walk: where a text offset (asked for in
    // ascending order, with the byte offsets) lies in the bytes; one inside
    // what one change made lies at the start of the bytes it came from.
    std::size_t byteOffset(std::size_t textOffset);

private:
    // Moves the walk past its stretch of unchanged bytes and the one unit
    // of the reading after it; returns where that unit starts.
    std::size_t passStretch();
    std::string_view bytes_;
    std::size_t byte_ = 0;         // where the walk stands in the bytes
    std::size_t text_ = 0;         // and in the text
    std::size_t unchangedEnd_ = 0; // the walk's stretch of unchanged bytes ends here
    std::size_t unitByte_ = 0;     // where the last unit passed starts in the bytes
    std::size_t unitText_ = 0;     // and in the text
};

// Where, in `bytes`, the text's first `count` lines end: the offset just
// after the count-th line break, or npos when the text has fewer.
std::size_t afterLineBreaks(std::string_view bytes, int count);

} // namespace quiventa
