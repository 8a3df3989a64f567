// The launcher with the real Linux backends: the stand-in registry finds a
// program on PATH, the program is started without a shell, and the message
// is a real QMessageBox.
#include "shell/sysinfo/linux/detachedlauncher.h"
#include "shell/sysinfo/linux/fileinfotest.h"
#include "core/sysinfo/sysinfo.h"
#include "shell/sysinfo/sysinfomessagedialog.h"
#include "shell/sysinfo/systeminfolauncher.h"
#include "fakesysinfo.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    Qt::WindowModality modality = Qt::NonModal;
    QWidget *parent = nullptr;
};

// Runs `action`, recording and closing every message box that it opens, so
// that an unexpected box fails the test instead of blocking it.
QList<SeenBox> boxesShownBy(const std::function<void()> &action) {
    QList<SeenBox> seen;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen.append({box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
                     box->windowModality(), box->parentWidget()});
        if (QAbstractButton *ok = box->button(QMessageBox::Ok))
            ok->click();
        else
            box->reject();
    });
    poll.start();
    action();
    return seen;
}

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
    void startsTheProgramFoundOnPath();
    void withoutAProgramShowsTheMessage();
    void anAwkwardPathIsStartedAsOneProgram();
    void aMissingAwkwardPathRunsNothing();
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
    for (const QString &name : {"subst", "tick"})
        QVERIFY2(!QFile::exists(dir_->filePath(name)), qPrintable(name + " was run by a shell"));
    dir_.reset();
}

void SystemInfoLauncherTest::startsTheProgramFoundOnPath() {
    const QString bin = dir_->filePath(kAwkwardName);
    QVERIFY(QDir().mkpath(bin));
    writeProgram(bin + "/hardinfo", "ran");
    QVERIFY(QDir().mkpath(dir_->filePath("empty")));
    qputenv("PATH", QFile::encodeName(dir_->filePath("empty") + ":" + bin));

    QWidget owner;
    owner.show();
    const QList<SeenBox> boxes = boxesShownBy([&] { startSystemInfo(&owner); });
    QCOMPARE(boxes.size(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(bin + "/ran"), 5000);
}

void SystemInfoLauncherTest::withoutAProgramShowsTheMessage() {
    // A folder with programs of other names only.
    const QString bin = dir_->filePath("bin");
    QVERIFY(QDir().mkpath(bin));
    writeProgram(bin + "/msinfo32", "ran");
    qputenv("PATH", QFile::encodeName(bin));

    QWidget owner;
    owner.show();
    const QList<SeenBox> boxes = boxesShownBy([&] { startSystemInfo(&owner); });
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

void SystemInfoLauncherTest::anAwkwardPathIsStartedAsOneProgram() {
    // The program whose name is the whole path, and the one that a split at
    // the first space would start instead.
    const QString program = dir_->filePath(kAwkwardName);
    writeProgram(program, "whole");
    writeProgram(dir_->filePath("sys"), "split");
    quiventa::testing::FakeRegistry registry;
    registry.set(quiventa::kMsinfoKey, quiventa::kMsinfoValue,
                 {quiventa::kRegSz, QFile::encodeName(program).toStdString() + '\0'});
    FileInfoTest files;
    DetachedLauncher launcher;
    SysInfoMessageDialog messages(nullptr);

    const QList<SeenBox> boxes =
        boxesShownBy([&] { quiventa::StartSysInfo(registry, files, launcher, messages); });
    QCOMPARE(boxes.size(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir_->filePath("whole")), 5000);
    QVERIFY(!QFile::exists(dir_->filePath("split")));
}

void SystemInfoLauncherTest::aMissingAwkwardPathRunsNothing() {
    writeProgram(dir_->filePath("sys"), "split");
    quiventa::testing::FakeRegistry registry;
    registry.set(quiventa::kMsinfoKey, quiventa::kMsinfoValue,
                 {quiventa::kRegSz, QFile::encodeName(dir_->filePath(kAwkwardName)).toStdString()});
    FileInfoTest files;
    DetachedLauncher launcher;
    SysInfoMessageDialog messages(nullptr);

    const QList<SeenBox> boxes =
        boxesShownBy([&] { quiventa::StartSysInfo(registry, files, launcher, messages); });
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.front().text, QStringLiteral("System Information Is Unavailable At This Time"));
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
    for (const QString &file : {"MSINFO32.EXE", ".MSINFO32.EXE"}) {
        QFile f(dir_->filePath(file));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    FileInfoTest files;
    QCOMPARE(files.isPlainFile(QFile::encodeName(dir_->filePath(name)).toStdString()), plain);
}

QTEST_MAIN(SystemInfoLauncherTest)
#include "systeminfolauncher_test.moc"
