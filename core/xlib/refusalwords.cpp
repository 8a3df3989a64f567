/*
 * Turns a refusal kept as data into a sentence. The refusal's kind picks an English template with
 * numbered places, and filling it with the refusal's arguments gives the finished text. The two
 * steps are separate so that a front end can take the bare template, look it up in its own
 * language and fill in the same arguments. Nothing is stored between calls.
 */
#include "refusalwords.h"

#include "core/text/messagetemplate.h"

namespace quiventa {

// The texts are the check's messages too: they are looked up in the same
// context of the catalogues (core/check/checkmessages.cpp).
const char *refusalTemplate(RefusalText text) {
    // Without a default label, a compiler can warn when an enumerator is added and has no case
    // here.
    switch (text) {
    case RefusalText::NoSentence:
        break;
    case RefusalText::LineTooLong:
        return QUIVENTA_NOOP("CheckMessage", "the standard XBM reader refuses a line of {0} "
                                             "characters or more before the data");
    // The argument becomes part of a name in C source: "width" gives '#define NAME_width N'. It
    // therefore stays the same word in every language.
    case RefusalText::NoSize:
        return QUIVENTA_NOOP("CheckMessage", "the standard XBM reader expects '#define NAME_{0} "
                                             "N' (N above 0) before the array declaration on "
                                             "this line");
    case RefusalText::OneLine:
        return QUIVENTA_NOOP("CheckMessage",
                             "the standard XBM reader ends lines at line feeds only: for it the "
                             "text is one line, with no array declaration after its #define");
    case RefusalText::NoDeclaration:
        return QUIVENTA_NOOP("CheckMessage",
                             "the standard XBM reader expects the array declaration 'static "
                             "char NAME_bits[] = {' after the #define lines");
    case RefusalText::NoDefines:
        return QUIVENTA_NOOP("CheckMessage",
                             "the standard XBM reader expects '#define NAME_width N', '#define "
                             "NAME_height N' and 'static char NAME_bits[] = {'");
    case RefusalText::DataEnds:
        // Argument 0 is used twice, as the number and to choose between "value" and "values". With
        // the arguments 8, 16, 4 and 3 the text says that 8 values are expected for 16 x 4, but
        // the data ends after 3.
        return QUIVENTA_NOOP("CheckMessage", "the standard XBM reader expects {0} "
                                             "{0:value|values} for {1} x {2}, but the data ends "
                                             "after {3}");
    case RefusalText::ValueTooLarge:
        return QUIVENTA_NOOP("CheckMessage",
                             "the standard XBM reader refuses a value whose hexadecimal digits "
                             "make a negative number in 32 bits");
    case RefusalText::SizeBeyondText:
        return QUIVENTA_NOOP("CheckMessage", "the standard XBM reader would need {0} bytes for "
                                             "the declared size, more than the text holds");
    // SizeBeyondText is found before libX11 is asked to read; this one is found after it has
    // reported success with such a size.
    case RefusalText::CountWraps:
        return QUIVENTA_NOOP("CheckMessage", "the standard XBM reader reports a size of {0} x "
                                             "{1} that the text cannot hold");
    case RefusalText::CannotOpen:
        return QUIVENTA_NOOP("CheckMessage", "the standard XBM reader could not open the text");
    // The general wording for libX11's invalid-file status; readingOf replaces it when xlibRefusal
    // can tell where and why.
    case RefusalText::NotValid:
        return QUIVENTA_NOOP("CheckMessage",
                             "the standard XBM reader refuses the text: it is not a valid XBM "
                             "file");
    case RefusalText::NoMemory:
        return QUIVENTA_NOOP("CheckMessage", "the standard XBM reader ran out of memory");
    case RefusalText::Refuses:
        return QUIVENTA_NOOP("CheckMessage", "the standard XBM reader refuses the text");
    case RefusalText::CannotLoad:
        return QUIVENTA_NOOP("CheckMessage",
                             "the standard XBM reader (libX11) cannot be loaded: {0}");
    case RefusalText::LacksFunction:
        return QUIVENTA_NOOP("CheckMessage",
                             "the standard XBM reader (libX11) lacks XReadBitmapFileData");
    case RefusalText::CannotHand:
        return QUIVENTA_NOOP("CheckMessage",
                             "cannot hand the text to the standard XBM reader: {0}");
    }
    // Reached for NoSentence and for a value outside the enumeration. It is an empty string and
    // not null, so the result can be used as text unchecked.
    return "";
}

// Arguments are matched by position, so whoever builds the words must keep the order that the
// template numbers.
std::string refusalInEnglish(const RefusalWords &words) {
    return fillTemplate(refusalTemplate(words.text), words.args);
}

} // namespace quiventa
