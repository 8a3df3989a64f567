// What the started system-information tool is handed on Linux: standard
// input from /dev/null, this program's standard output and error, no other
// descriptor (not even one this program holds open without close-on-exec),
// the environment unchanged; and it is left running on its own.
#include "core/sysinfo/linux/detachedlauncher.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char **environ;

namespace {

struct Report {
    long pid = 0;
    long parent = 0;
    std::map<int, QString> descriptors; // number -> target
    QStringList environment;
};

Report readReport(const QString &path) {
    QFile file(path);
    Report report;
    if (!file.open(QIODevice::ReadOnly))
        return report;
    const QByteArray data = file.readAll();
    const qsizetype envStart = data.indexOf("env\n");
    const QByteArray head = envStart < 0 ? data : data.left(envStart);
    for (const QByteArray &line : head.split('\n')) {
        if (line.startsWith("pid "))
            report.pid = line.mid(4).toLong();
        else if (line.startsWith("ppid "))
            report.parent = line.mid(5).toLong();
        else if (line.startsWith("fd ")) {
            const QByteArray rest = line.mid(3);
            const qsizetype space = rest.indexOf(' ');
            report.descriptors[rest.left(space).toInt()] = QFile::decodeName(rest.mid(space + 1));
        }
    }
    if (envStart >= 0) {
        const QByteArray env = data.mid(envStart + 4);
        for (const QByteArray &entry : env.split('\0'))
            if (!entry.isEmpty())
                report.environment << QString::fromLocal8Bit(entry);
    }
    report.environment.sort();
    return report;
}

// What /proc/self/fd shows for a descriptor ("pipe:[N]" for a pipe).
QString target(int fd) {
    char link[4096];
    const QByteArray name = QByteArray("/proc/self/fd/") + QByteArray::number(fd);
    const ssize_t length = readlink(name.constData(), link, sizeof link);
    return length < 0 ? QStringLiteral("?") : QFile::decodeName(QByteArray(link, length));
}

QStringList ownEnvironment() {
    QStringList entries;
    for (char **entry = environ; *entry; ++entry)
        entries << QString::fromLocal8Bit(*entry);
    entries.sort();
    return entries;
}

// This process's children, zombies included, from /proc.
QList<long> childProcesses() {
    QList<long> found;
    const std::string self = std::to_string(getpid());
    for (const auto &entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        // pid (name) state ppid ...: the name may hold spaces and brackets.
        std::istringstream rest(line.substr(line.rfind(')') + 1));
        std::string state, parent;
        if (rest >> state >> parent && parent == self)
            found << std::stol(line);
    }
    return found;
}

} // namespace

class DetachedLauncherTest : public QObject {
    Q_OBJECT
private slots:
    void handsOverOnlyTheStandardStreams();
    void aProgramThatCannotRunFails();
};

void DetachedLauncherTest::handsOverOnlyTheStandardStreams() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A name that a shell would take apart.
    const QString program = dir.filePath("sys info; $(touch subst) & 'q'");
    QVERIFY(QFile::copy(QStringLiteral(INHERITANCE_MARKER), program));

    // While the tool starts: standard input is something other than
    // /dev/null, a descriptor without close-on-exec is open, and the
    // environment holds a value of its own.
    QFile input(dir.filePath("input"));
    QVERIFY(input.open(QIODevice::WriteOnly));
    input.close();
    const int savedInput = dup(0);
    QVERIFY(savedInput >= 0);
    const int inputFd = open(QFile::encodeName(input.fileName()).constData(), O_RDONLY);
    QVERIFY(inputFd >= 0);
    QCOMPARE(dup2(inputFd, 0), 0);
    close(inputFd);
    const int inherited =
        open(QFile::encodeName(dir.filePath("held open")).constData(), O_WRONLY | O_CREAT, 0600);
    QVERIFY(inherited > 2);
    QVERIFY(!(fcntl(inherited, F_GETFD) & FD_CLOEXEC));
    qputenv("QUIVENTA_HANDED_OVER", "a value\twith space and = sign");
    const QStringList environment = ownEnvironment();
    const QString output = target(1), error = target(2);

    DetachedLauncher launcher;
    const bool started = launcher.start(QFile::encodeName(program).toStdString());

    dup2(savedInput, 0);
    close(savedInput);
    close(inherited);
    qunsetenv("QUIVENTA_HANDED_OVER");
    QVERIFY(started);

    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(program + ".ran"), 5000);
    const Report report = readReport(program + ".ran");
    QVERIFY(report.pid > 0);
    std::vector<int> numbers;
    for (const auto &[fd, where] : report.descriptors)
        numbers.push_back(fd);
    QCOMPARE(numbers, (std::vector<int>{0, 1, 2}));
    QCOMPARE(report.descriptors.at(0), QStringLiteral("/dev/null"));
    QCOMPARE(report.descriptors.at(1), output);
    QCOMPARE(report.descriptors.at(2), error);
    QCOMPARE(report.environment, environment);

    // Not this process's child: nothing of it is left for this process to
    // reap, and no shell ran.
    QVERIFY(report.parent != getpid());
    QTRY_VERIFY_WITH_TIMEOUT(childProcesses().isEmpty(), 5000);
    QVERIFY(!QFile::exists(dir.filePath("subst")));
}

void DetachedLauncherTest::aProgramThatCannotRunFails() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile notExecutable(dir.filePath("tool"));
    QVERIFY(notExecutable.open(QIODevice::WriteOnly));
    notExecutable.write("not a program");
    notExecutable.close();
    DetachedLauncher launcher;
    QVERIFY(!launcher.start(QFile::encodeName(notExecutable.fileName()).toStdString()));
    QVERIFY(!launcher.start(QFile::encodeName(dir.filePath("missing")).toStdString()));
    // A path without a folder is not looked for on PATH.
    QVERIFY(!launcher.start("sh"));
    QTRY_VERIFY_WITH_TIMEOUT(childProcesses().isEmpty(), 5000);
}

QTEST_GUILESS_MAIN(DetachedLauncherTest)
#include "detachedlauncher_test.moc"
