// The launcher with the real Linux backends: the stand-in registry finds a
// program on PATH, the program is started without a shell, and the message
// is a real QMessageBox.
#include "core/sysinfo/linux/detachedlauncher.h"
#include "core/sysinfo/sysinfo.h"
#include "shell/sysinfo/linux/fileinfotest.h"
#include "shell/sysinfo/sysinfomessagedialog.h"
#include "shell/sysinfo/systeminfolauncher.h"
#include "tests/support/fakesysinfo.h"
#include "tests/support/messageboxes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using quiventa::testing::boxesShownBy;
using quiventa::testing::SeenBox;

namespace {

// A program that leaves `marker` beside itself when it runs; only shell
// built-ins, so that it works with any PATH.
void writeProgram(const QString &path, const QString &marker) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n: > \"${0%/*}/" + marker.toUtf8() + "\"\n");
    file.close();
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// Characters that a shell would split at, quote, chain or substitute.
const QString kAwkwardName = QStringLiteral("sys info \"q\" 'q'; $(touch subst) & `touch tick`");

} // namespace

class SystemInfoLauncherTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void findsTheProgramOnPath_data();
    void findsTheProgramOnPath();
    void startsTheRegistryPathAsOneProgram_data();
    void startsTheRegistryPathAsOneProgram();
    void fileTest_data();
    void fileTest();

private:
    // A fresh folder for each test function.
    std::unique_ptr<QTemporaryDir> dir_;
    QByteArray savedPath_;
    QString savedCurrent_;
};

void SystemInfoLauncherTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    savedPath_ = qgetenv("PATH");
    savedCurrent_ = QDir::currentPath();
    // A shell splitting a path would leave its files here.
    QVERIFY(QDir::setCurrent(dir_->path()));
}

void SystemInfoLauncherTest::cleanup() {
    qputenv("PATH", savedPath_);
    QDir::setCurrent(savedCurrent_);
    for (const char *name : {"subst", "tick"})
        QVERIFY2(!QFile::exists(dir_->filePath(name)),
                 qPrintable(QString(name) + " was run by a shell"));
    dir_.reset();
}

// The About window's command with the stand-in registry: a folder on PATH
// (after an empty one) holds one program; a tool of the list is started,
// anything else gives the message, a real message box owned by the window.
void SystemInfoLauncherTest::findsTheProgramOnPath_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("started");
    QTest::newRow("a tool in an awkward folder") << kAwkwardName << "hardinfo" << true;
    QTest::newRow("programs of other names only") << "bin"
                                                  << "msinfo32" << false;
}

void SystemInfoLauncherTest::findsTheProgramOnPath() {
    QFETCH(QString, folder);
    QFETCH(QString, program);
    QFETCH(bool, started);
    const QString bin = dir_->filePath(folder);
    QVERIFY(QDir().mkpath(bin));
    writeProgram(bin + "/" + program, "ran");
    QVERIFY(QDir().mkpath(dir_->filePath("empty")));
    qputenv("PATH", QFile::encodeName(dir_->filePath("empty") + ":" + bin));

    QWidget owner;
    owner.show();
    const QList<SeenBox> boxes = boxesShownBy([&] { startSystemInfo(&owner); });
    if (started) {
        QCOMPARE(boxes.size(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(bin + "/ran"), 5000);
        return;
    }
    QCOMPARE(boxes.size(), 1);
    const SeenBox &box = boxes.front();
    QCOMPARE(box.title, QStringLiteral("Quiventa"));
    QCOMPARE(box.text, QStringLiteral("System Information Is Unavailable At This Time"));
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.modality, Qt::ApplicationModal);
    QCOMPARE(box.parent, &owner);
    QVERIFY(!QFile::exists(bin + "/ran"));
}

// The path from the registry is started as one program, never split at
// its spaces or read by a shell: the program whose name is the whole path
// runs when it is there, nothing runs when it is not (and the program that
// a split at the first space would start never does).
void SystemInfoLauncherTest::startsTheRegistryPathAsOneProgram_data() {
    QTest::addColumn<bool>("present");
    QTest::addColumn<QByteArray>("terminator");
    QTest::newRow("present, NUL-terminated") << true << QByteArray(1, '\0');
    QTest::newRow("missing") << false << QByteArray();
}

void SystemInfoLauncherTest::startsTheRegistryPathAsOneProgram() {
    QFETCH(bool, present);
    QFETCH(QByteArray, terminator);
    const QString program = dir_->filePath(kAwkwardName);
    if (present)
        writeProgram(program, "whole");
    writeProgram(dir_->filePath("sys"), "split");
    quiventa::testing::FakeRegistry registry;
    registry.set(quiventa::kMsinfoKey, quiventa::kMsinfoValue,
                 {quiventa::kRegSz, (QFile::encodeName(program) + terminator).toStdString()});
    FileInfoTest files;
    DetachedLauncher launcher;
    SysInfoMessageDialog messages(nullptr);

    const QList<SeenBox> boxes =
        boxesShownBy([&] { quiventa::StartSysInfo(registry, files, launcher, messages); });
    if (present) {
        QCOMPARE(boxes.size(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir_->filePath("whole")), 5000);
    } else {
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.front().text,
                 QStringLiteral("System Information Is Unavailable At This Time"));
    }
    QVERIFY(!QFile::exists(dir_->filePath("split")));
    // The empty path fails too.
    QVERIFY(!launcher.start(""));
}

void SystemInfoLauncherTest::fileTest_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("plain");
    QTest::newRow("file") << "MSINFO32.EXE" << true;
    QTest::newRow("folder") << "folder" << false;
    QTest::newRow("hidden") << ".MSINFO32.EXE" << false;
    QTest::newRow("missing") << "missing.exe" << false;
}

void SystemInfoLauncherTest::fileTest() {
    QFETCH(QString, name);
    QFETCH(bool, plain);
    QVERIFY(QDir().mkpath(dir_->filePath("folder")));
    for (const char *file : {"MSINFO32.EXE", ".MSINFO32.EXE"}) {
        QFile f(dir_->filePath(file));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    FileInfoTest files;
    QCOMPARE(files.isPlainFile(QFile::encodeName(dir_->filePath(name)).toStdString()), plain);
}

QTEST_MAIN(SystemInfoLauncherTest)
#include "systeminfolauncher_test.moc"
