// The standard reader's refusals as data: which sentence and its
// arguments, so that a front end can word them in its own language.
// StandardReading::failure holds the English words of the same data.
#pragma once

#include <string>
#include <vector>

namespace quiventa {

enum class RefusalText {
    NoSentence,     // no sentence of the table (the failure's words alone)
    LineTooLong,    // {0} the shortest line refused
    NoSize,         // {0} "width" or "height"
    OneLine,        // the text's line breaks are CRs alone
    NoDeclaration,  // no array declaration after the #define lines
    NoDefines,      // neither the #define lines nor the declaration
    DataEnds,       // {0} values needed, {1} x {2} the size, {3} values read
    ValueTooLarge,  // a value negative in 32 bits
    SizeBeyondText, // {0} bytes needed
    CountWraps,     // {0} x {1} the size reported
    CannotOpen,     // libX11 could not open the text
    NotValid,       // libX11 found no valid XBM file
    NoMemory,       // libX11 ran out of memory
    Refuses,        // libX11 refused it for another reason
    CannotLoad,     // {0} why libX11 cannot be loaded
    LacksFunction,  // libX11 lacks XReadBitmapFileData
    CannotHand,     // {0} why the text cannot be handed to libX11
};

struct RefusalWords {
    RefusalText text = RefusalText::NoSentence;
    std::vector<std::string> args;
};

// The sentence's English template ("{n}" an argument, see
// core/text/messagetemplate.h); empty for NoSentence.
const char *refusalTemplate(RefusalText text);

// The sentence in English with its arguments put in.
std::string refusalInEnglish(const RefusalWords &words);

} // namespace quiventa
