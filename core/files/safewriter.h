// The one way this program writes a file: the whole new content goes to a
// temporary file beside the target, is flushed to the disk, and only then
// takes the target's place, so that the target is either as it was or
// complete, never partly written, whatever happens meanwhile.
//
// What it keeps and what it refuses, as a careful editor does:
// - an existing target keeps its permission bits (and its owner and group
//   where the system allows it); a new one is created as a shell's
//   redirection creates it: 0666 less the umask, or as the folder's
//   default ACL has it;
// - on Linux it keeps the target's access ACL and user.* attributes too (a
//   save fails rather than drop one the file system could take), and its
//   trusted.* and security.* ones where this process may set them; file
//   capabilities and integrity hashes, which vouch for the old content
//   only, are not carried over;
// - a symbolic link stays a link: the file it leads to is written;
// - a target that is one of the given inputs (the same file, by device and
//   inode, under whatever name) is refused, and so is a target that exists
//   but is no regular file (a folder, a FIFO, a device, a socket), and one
//   whose permission bits do not let this user write it;
// - the new content is written to a file without a name (O_TMPFILE) where
//   the file system allows it, linked beside the target only once it is
//   complete, so that nothing is left behind whatever ends the process;
//   elsewhere to a temporary name beside the target;
// - SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT or SIGXFSZ while a file is
//   written remove the temporary file's name, and the program then ends by
//   that signal as it would have without the writer. EFBIG (the file size
//   limit, with SIGXFSZ ignored) fails the write as "file size limit
//   reached".
//
// A plain function with no state of its own besides the list of temporary
// files to remove on a signal: it may be called from any thread, several
// at once.
#pragma once

#include "core/text/messagetemplate.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quiventa {

struct WriteError {
    enum class Kind {
        SameAsInput, // the target is a file the content is made from
        NotRegular,  // the target is a folder, a FIFO, a device or a socket
        ReadOnly,    // its permission bits do not let this user write it
        Failed,      // the system refused: see `reason`
    };
    Kind kind = Kind::Failed;
    std::string path;   // the target, as it was given
    std::string reason; // a few words, without the path
    // The same as its template and arguments, for a front end that words
    // it in the user's language (marked QUIVENTA_NOOP, context
    // "FileMessage"; the system's words are kept as they are).
    TemplateText reasonWording;

    // "Cannot write PATH: REASON".
    std::string message() const;
};

// Where the content goes. write() returns false when the bytes could not
// be written; the error is then kept and every later write fails too.
class WriteSink {
public:
    virtual ~WriteSink() = default;
    virtual bool write(const void *data, std::size_t size) = 0;
};

struct SafeWriteOptions {
    // Files that must not be replaced: those the content is read from.
    std::vector<std::string> inputs;
    // The same for files open for reading, by descriptor, each with the
    // name a refusal gives (standard input redirected from a file).
    std::vector<std::pair<int, std::string>> openInputs;
};

// The words a failure of the system gives, in English (systemErrorWords),
// but "file size limit reached" for EFBIG.
std::string systemErrorText(int error);

// The reason of a write whose content could not be made, unless the
// caller names its own.
inline constexpr char kCannotMakeIt[] = QUIVENTA_NOOP("FileMessage", "cannot make it");

// Writes what `produce` gives to `path`. `produce` writes its bytes to the
// sink and returns false when it cannot make them (the target then stays
// as it was, and the error's reason is `produceFailure`).
std::optional<WriteError> writeFileSafely(const std::string &path,
                                          const std::function<bool(WriteSink &)> &produce,
                                          const SafeWriteOptions &options = {},
                                          const std::string &produceFailure = kCannotMakeIt);

// The same for content that is in memory already.
std::optional<WriteError> writeFileSafely(const std::string &path, std::string_view bytes,
                                          const SafeWriteOptions &options = {});

} // namespace quiventa
