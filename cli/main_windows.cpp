// quiventa-check on Windows: the command line taken as Windows gives it,
// in UTF-16, and handed on as the bytes of its names (core/text/widename.h),
// as a POSIX command line gives them; the standard streams in binary mode,
// so that no CR is added to a line feed written nor taken from one read.
#include "checkcommand.h"
#include "language.h"

#include "core/text/widename.h"

#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <io.h>

int wmain(int argc, wchar_t **argv) {
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<std::size_t>(argc));
    for (int i = 0; i < argc; ++i)
        arguments.push_back(quiventa::bytesOfWideName(
            std::u16string(argv[i], argv[i] + std::char_traits<wchar_t>::length(argv[i]))));
    std::vector<char *> pointers;
    for (std::string &argument : arguments)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    for (std::FILE *stream : {stdin, stdout, stderr})
        ::_setmode(::_fileno(stream), _O_BINARY);
    quiventa::setUpLanguage();
    return quiventa::runCheckCommand(argc, pointers.data());
}
