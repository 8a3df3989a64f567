#include "commandline.h"

#include "app/programtranslations.h"
#include "core/programidentity.h"
#include "shell/nativefilename.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

// Exit status of a command line that cannot be used, as for most tools.
constexpr int kUsageError = 2;

// The translation context of this file's texts, as lupdate reads it.
struct CommandLineText {
    Q_DECLARE_TR_FUNCTIONS(CommandLineText)
};

QString versionText() {
    return QStringLiteral("%1 %2.%3.%4\n")
        .arg(QString::fromLatin1(quiventa::kApplicationTitle))
        .arg(quiventa::kVersionMajor)
        .arg(quiventa::kVersionMinor)
        .arg(quiventa::kVersionRevision);
}

// Writes the whole text; false, with errno telling why, when the stream
// did not take it all (a full disk, a closed pipe with SIGPIPE ignored).
bool print(std::FILE *stream, const QString &text) {
    if (text.isEmpty())
        return true;
    const QByteArray bytes = text.toLocal8Bit();
    const std::size_t size = static_cast<std::size_t>(bytes.size());
    const bool written = std::fwrite(bytes.constData(), 1, size, stream) == size;
    return std::fflush(stream) == 0 && written && !std::ferror(stream);
}

// A file:// URL, as some file managers pass for the desktop entry's %f,
// names the local file whose bytes it percent-encodes: "file:///a%20b" and
// "file://localhost/a%20b" are "/a b". The bytes are decoded as bytes, so a
// name that is not UTF-8 survives. Anything else is a path as it stands.
std::optional<QString> localFileOf(const QString &argument) {
    static const QString scheme = QStringLiteral("file://");
    if (!argument.startsWith(scheme, Qt::CaseInsensitive))
        return argument;
    const QByteArray rest = nativefilename::toNative(argument.mid(scheme.size()));
    const qsizetype slash = rest.indexOf('/');
    if (slash < 0)
        return std::nullopt;
    const QByteArray host = rest.left(slash);
    if (!host.isEmpty() && host.compare("localhost", Qt::CaseInsensitive) != 0)
        return std::nullopt;
    // Neither a query nor a fragment belongs to a file's name.
    QByteArray path = rest.mid(slash);
    if (const qsizetype end = path.indexOf('?'); end >= 0)
        path.truncate(end);
    if (const qsizetype end = path.indexOf('#'); end >= 0)
        path.truncate(end);
    return nativefilename::fromNative(QByteArray::fromPercentEncoding(path));
}

} // namespace

CommandLine parseCommandLine(const QStringList &arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(CommandLineText::tr(
        "Quiventa draws an XBM image by the rules of the product that prints it."));
    // Its own help and version options, so that the help does not offer
    // --help-all with Qt's options, which this command line does not take.
    const QCommandLineOption help({"h", "help"}, CommandLineText::tr("Show this help and exit."));
    const QCommandLineOption version({"v", "version"},
                                     CommandLineText::tr("Show the program's version and exit."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addPositionalArgument(
        "FILE", CommandLineText::tr("An XBM file to open and draw once the window is shown."),
        "[FILE]");

    CommandLine result;
    const auto usageError = [&](const QString &message) {
        result.startWindow = false;
        result.exitCode = kUsageError;
        result.standardError =
            QStringLiteral("quiventa: %1\n%2\n")
                .arg(message, CommandLineText::tr("Try 'quiventa --help' for more information."));
        return result;
    };
    if (!parser.parse(arguments))
        return usageError(parser.errorText());
    if (parser.isSet(help)) {
        result.startWindow = false;
        result.standardOutput = parser.helpText();
        return result;
    }
    if (parser.isSet(version)) {
        result.startWindow = false;
        result.standardOutput = versionText();
        return result;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1)
        return usageError(
            CommandLineText::tr("Only one FILE can be opened; %1 were given.").arg(files.size()));
    if (!files.isEmpty()) {
        const std::optional<QString> file = localFileOf(files.first());
        if (!file)
            return usageError(
                CommandLineText::tr("%1 is not the URL of a local file.").arg(files.first()));
        result.file = *file;
    }
    return result;
}

QStringList commandLineArguments(int argc, char *argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << nativefilename::fromNative(QByteArray(argv[i]));
    return arguments;
}

CommandLine readCommandLine(int argc, char *argv[]) {
    // Named "quiventa" whatever path started it, so that the help's usage
    // line is the same however the program is started.
    char name[] = "quiventa";
    char *probeArgv[] = {name, nullptr};
    int probeArgc = 1;
    const QCoreApplication probe(probeArgc, probeArgv);
    // The help and the messages in the user's language, as the windows.
    const ProgramTranslations translations;
    CommandLine result = parseCommandLine(commandLineArguments(argc, argv));
    // The help or the version that did not arrive is an error, as in
    // quiventa-check: a message and status 73 (EX_CANTCREAT).
    if (!print(stdout, result.standardOutput)) {
        const int error = errno;
        std::fprintf(stderr, "quiventa: write error: %s\n", std::strerror(error));
        result.startWindow = false;
        result.exitCode = kWriteErrorStatus;
        return result;
    }
    print(stderr, result.standardError);
    return result;
}
