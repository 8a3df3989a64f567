// Opening a file in the main window (command line, drop, Ctrl+O) draws what
// pasting its text and pressing "Draw Image" draws; a file that cannot be
// opened leaves the window as it was, with a message naming it.
#include "tests/support/viewerfiles.h"

#include "app/commandline.h"
#include "core/text/textlimit.h"
#include "shell/backgroundwork.h"
#include "shell/nativefilename.h"
#include "shell/pictureexport.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace viewertest;
using quiventa::testing::boxesShownBy;
using quiventa::testing::SeenBox;

namespace {

// Runs the main window's file opening through five entry points and compares the outcome with
// pasting the same bytes or, for a refused file, with the window's state beforehand. openThrough()
// turns a Source value and a path into the matching gesture, and the data slots use Source as a
// column so that one test body serves several gestures. The files live in one temporary folder
// that outlasts the single rows, so a row must cope with what an earlier one left there. Windows
// are made afresh within each test, so no text or picture carries over. Names that Qt cannot
// express are created, checked and removed through POSIX calls instead.
enum class Source { CommandLine, DropOnWindow, DropOnText1, OpenShortcut, ContextMenuOpen };

// Supplies the first half of a data row's name. It returns plain C strings because QTest::addRow()
// formats them with %s.
const char *sourceName(Source source) {
    switch (source) {
    case Source::CommandLine:
        return "command line";
    case Source::DropOnWindow:
        return "drop on the window";
    case Source::DropOnText1:
        return "drop on Text1";
    case Source::OpenShortcut:
        return "Ctrl+O";
    case Source::ContextMenuOpen:
        return "context menu Open";
    }
    // Reached only by a value outside the enumeration. The switch has no default, so a compiler
    // can warn when a new source lacks its case.
    return "?";
}

// A point of the picture area that no control covers.
constexpr QPoint kPictureArea(300, 100);

} // namespace

class OpenFileTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder;

    // Only builds the name and creates nothing; the "missing.xbm" rows depend on that.
    QString path(const QString &name) const { return folder.filePath(name); }

    // Opens `file` in a window through `source`; for the file dialogs, the
    // dialog is driven as a user would: its filters, the file, Open.
    std::unique_ptr<frmMain> openThrough(Source source, const QString &file,
                                         frmMain *existing = nullptr) {
        // Owns the window only when this call makes one. With `existing` given it stays null, and
        // the caller goes on using the window it passed in.
        std::unique_ptr<frmMain> created;
        frmMain *window = existing;
        if (!window) {
            // The command line's file is handed over in shownWindow()'s callback, while the other
            // sources get an untouched window here and act on it in the switch below.
            created = shownWindow([&](frmMain &w) {
                if (source == Source::CommandLine)
                    w.openStartFile(file);
            });
            window = created.get();
        } else if (source == Source::CommandLine) {
            window->openStartFile(file);
        }
        // The checks sit in lambdas that return nothing because QVERIFY and QCOMPARE leave with a
        // bare return, which openThrough() itself, having a result, could not contain. A failed
        // check therefore ends the lambda, not openThrough().
        const auto chooseInDialog = [&](const std::function<void()> &open) {
            const bool shown = withModal<QFileDialog>(open, [&](QFileDialog *dialog) {
                // The list is compared in order, so moving a filter fails here as well as renaming
                // one.
                QCOMPARE(
                    dialog->nameFilters(),
                    QStringList({"XBM images (*.xbm *.bm)",
                                 "Pictures (*.png *.pbm *.pgm *.ppm *.pnm)", "All files (*)"}));
                QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
                typeFileName(dialog, file);
            });
            QVERIFY(shown);
        };
        switch (source) {
        case Source::CommandLine:
            // Nothing left to do: the file was passed on above, when the window was made or taken
            // over.
            break;
        case Source::DropOnWindow: {
            // The drag's data stays owned by this scope, so it outlives the drop, which only gets
            // a bare pointer.
            const auto data = fileDrag(file);
            dragAndDrop(window, kPictureArea, data.get());
            break;
        }
        case Source::DropOnText1: {
            const auto data = fileDrag(file);
            dragAndDrop(dropTarget(*window), QPoint(20, 20), data.get());
            break;
        }
        case Source::OpenShortcut:
            // From the text box: the window's shortcut works wherever its
            // focus is.
            text1(*window)->setFocus();
            chooseInDialog(
                [&] { QTest::keyClick(text1(*window), Qt::Key_O, Qt::ControlModifier); });
            break;
        case Source::ContextMenuOpen:
            // Triggers the action without popping up the menu. It relies on Open... being the
            // menu's first entry, so a new entry above it would break this source.
            chooseInDialog([&] { window->pictureMenu().actions().constFirst()->trigger(); });
            break;
        }
        return created;
    }

private slots:
    // When initTestCase() fails, QtTest runs none of the test slots, so they never work with a
    // folder that could not be made.
    void initTestCase() { QVERIFY(folder.isValid()); }

    // Crosses the five sources with every sample. The row name joins both, so a failure tells
    // which gesture and which bytes it concerns.
    void openedFileDrawsWhatItsPasteDraws_data() {
        QTest::addColumn<Source>("source");
        QTest::addColumn<QByteArray>("bytes");
        for (Source source : {Source::CommandLine, Source::DropOnWindow, Source::DropOnText1,
                              Source::OpenShortcut, Source::ContextMenuOpen})
            for (const Sample &sample : samples())
                QTest::addRow("%s, %s", sourceName(source), sample.name) << source << sample.bytes;
    }
    void openedFileDrawsWhatItsPasteDraws() {
        QFETCH(Source, source);
        QFETCH(QByteArray, bytes);
        // The expected text and canvas come from the program's own paste and draw of these bytes,
        // so a new sample needs no stored picture.
        const Pasted pasted = pasteAndDraw(bytes);
        // Written before openThrough(), since the command line source opens the file while its
        // window is being made. The rows share this one name.
        const QString file = writeFile(path("sample.xbm"), bytes);
        const auto window = openThrough(source, file);
        // The command line's file is drawn once the exposure is handled.
        QTRY_VERIFY(!window->lastImage().digits.empty());
        QCOMPARE(text1(*window)->textWithCrLf(), pasted.text);
        QCOMPARE(window->lastText(), pasted.text);
        QCOMPARE(window->canvas().image(), pasted.canvas);
        // Guards the comparison above: two canvases on which nothing was drawn would be equal too,
        // so the result must also differ from a fresh window's.
        QVERIFY(window->canvas().image() != shownWindow()->canvas().image());
    }

    // The X11 bitmaps and many files have no extension: under the XBM
    // filter the dialog lists them by their content (a "#define NAME_width
    // N" line after optional comments, as `terminal` has its licence first),
    // and no other file without a matching name; "All files" lists
    // everything. The listed file opens as any other.
    void openDialogFindsXbmFilesByContent() {
        QTemporaryDir dialogFolder;
        QVERIFY(dialogFolder.isValid());
        const QDir dir(dialogFolder.path());
        const QByteArray xbm = samples().constFirst().bytes;
        writeFile(dir.filePath("escherknot"), xbm);
        writeFile(dir.filePath("named.xbm"), xbm);
        writeFile(dir.filePath("notes"), "#define NOTES 1\nplain text\n");
        writeFile(dir.filePath("terminal"),
                  "/*" + QByteArray(" licence ").repeated(200) + "*/\n// more\n\n" + xbm);
        writeFile(dir.filePath("picture.png"), "\x89PNG\r\n");
        QVERIFY(dir.mkdir("folder"));
        const auto window = shownWindow();
        // Another file first, so that the dialog opens in the folder.
        QVERIFY(window->openFile(writeFile(dir.filePath("first.xbm"), samples()[1].bytes)));

        const auto listed = [](QFileDialog *dialog) {
            QStringList names;
            const QAbstractItemModel *model = dialog->proxyModel();
            auto *files = qobject_cast<QFileSystemModel *>(dialog->proxyModel()->sourceModel());
            const QModelIndex root = dialog->proxyModel()->mapFromSource(
                files->index(dialog->directory().absolutePath()));
            for (int row = 0; row < model->rowCount(root); ++row) {
                const QModelIndex index = model->index(row, 0, root);
                if (model->flags(index).testFlag(Qt::ItemIsEnabled))
                    names << index.data().toString();
            }
            names.sort();
            return names;
        };
        QStringList underXbm, underAll;
        const bool shown = withModal<QFileDialog>(
            [&] { window->pictureMenu().actions().constFirst()->trigger(); },
            [&](QFileDialog *dialog) {
                QCOMPARE(dialog->directory().absolutePath(), dir.absolutePath());
                QCOMPARE(dialog->selectedNameFilter(), QString("XBM images (*.xbm *.bm)"));
                const QStringList xbmFiles = {"escherknot", "first.xbm", "folder", "named.xbm",
                                              "terminal"};
                QTRY_COMPARE((underXbm = listed(dialog)), xbmFiles);
                dialog->selectNameFilter("All files (*)");
                emit dialog->filterSelected("All files (*)");
                QTRY_COMPARE((underAll = listed(dialog)).size(), 7);
                dialog->selectNameFilter("XBM images (*.xbm *.bm)");
                emit dialog->filterSelected("XBM images (*.xbm *.bm)");
                QTRY_COMPARE(listed(dialog), xbmFiles);
                typeFileName(dialog, dir.filePath("escherknot"));
            });
        QVERIFY(shown);
        QCOMPARE(underAll, QStringList({"escherknot", "first.xbm", "folder", "named.xbm", "notes",
                                        "picture.png", "terminal"}));
        QTRY_COMPARE(text1(*window)->textWithCrLf(), pasteAndDraw(xbm).text);
        QCOMPARE(window->windowTitle(), QString("Quiventa"));
    }

    // Opening replaces the box's text, it does not insert the file.
    void openingReplacesTheText() {
        const auto window = shownWindow();
        text1(*window)->setPlainText("text typed before\nover two lines");
        const QByteArray bytes = samples().constFirst().bytes;
        const auto data = fileDrag(writeFile(path("replace.xbm"), bytes));
        QVERIFY(dragAndDrop(dropTarget(*window), QPoint(30, 10), data.get()));
        // Compared with the file's raw bytes, not with a pasted text, so the first sample must be
        // one that textWithCrLf() gives back byte for byte.
        QCOMPARE(text1(*window)->textWithCrLf(), bytes.toStdString());
    }

    void droppedFileUrlNeverEntersTheBox_data() {
        QTest::addColumn<bool>("onText1");
        QTest::newRow("on Text1") << true;
        QTest::newRow("on the window") << false;
    }
    // A drag of file URLs can also be read as text, and a text edit would insert the URL. Both
    // targets must load the file's content instead.
    void droppedFileUrlNeverEntersTheBox() {
        QFETCH(bool, onText1);
        const auto window = shownWindow();
        const QString file = writeFile(path("url.xbm"), samples().constFirst().bytes);
        const auto data = fileDrag(file);
        QWidget *target = onText1 ? dropTarget(*window) : window.get();
        QVERIFY(dragAndDrop(target, onText1 ? QPoint(10, 10) : kPictureArea, data.get()));
        QVERIFY(!text1(*window)->toPlainText().contains("file:"));
        QCOMPARE(text1(*window)->textWithCrLf(), samples().constFirst().bytes.toStdString());
    }

    // Text and links that are not files go on into the box as before.
    void droppedTextIsInserted_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::newRow("plain text") << "0x3c, 0xff," << QList<QUrl>();
        QTest::newRow("a web link")
            << "https://example.org/a.xbm" << QList<QUrl>{QUrl("https://example.org/a.xbm")};
    }
    void droppedTextIsInserted() {
        QFETCH(QString, text);
        QFETCH(QList<QUrl>, urls);
        const auto window = shownWindow();
        const QImage before = window->canvas().image();
        QMimeData data;
        data.setText(text);
        if (!urls.isEmpty())
            data.setUrls(urls);
        data.setText(text);
        QVERIFY(dragAndDrop(dropTarget(*window), QPoint(10, 10), &data));
        QCOMPARE(text1(*window)->toPlainText(), text);
        QVERIFY(window->lastImage().digits.empty()); // nothing drawn
        QCOMPARE(window->canvas().image(), before);
        // On the picture area, text is not taken at all.
        QVERIFY(!dragAndDrop(window.get(), kPictureArea, &data));
    }

    void unopenableFileChangesNothing_data() {
        QTest::addColumn<Source>("source");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        const struct {
            const char *name;
            const char *reason;
        } cases[] = {{"missing.xbm", "there is no such file"},
                     {"folder", "it is a folder, not a file"},
                     {"fifo", "it is not a regular file (a device, a FIFO or a socket)"},
                     {"huge.xbm", "it is larger than 1 GiB, the most text the text box takes"},
                     // Files that are no XBM text, named for what they are.
                     {"notes.txt", "it is a text, but not an XBM image: no line \"#define "
                                   "NAME_width N\" begins it"},
                     {"random.bin", "it holds binary data, not the text of an XBM image"},
                     {"photo.gif", "it is a GIF image, not an XBM image"},
                     {"large-notes.txt", "it is a text, but not an XBM image: no line \"#define "
                                         "NAME_width N\" begins it"}};
        for (Source source :
             {Source::CommandLine, Source::DropOnWindow, Source::DropOnText1, Source::OpenShortcut})
            for (const auto &c : cases) {
                // The dialog itself lets no missing file or folder be chosen.
                const bool chosenInDialog = source == Source::OpenShortcut;
                if (chosenInDialog &&
                    (c.name == std::string("missing.xbm") || c.name == std::string("folder")))
                    continue;
                QTest::addRow("%s, %s", sourceName(source), c.name)
                    << source << QString(c.name) << QString(c.reason);
            }
    }
    void unopenableFileChangesNothing() {
        QFETCH(Source, source);
        QFETCH(QString, name);
        QFETCH(QString, reason);
        const QString file = path(name);
        if (name == "folder") {
            QVERIFY(QDir(folder.path()).mkpath(name));
        } else if (name == "fifo") {
            QFile::remove(file);
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        } else if (name == "huge.xbm") {
            // Sparse: one byte past the limit costs no disk.
            QFile huge(file);
            QVERIFY(huge.open(QIODevice::WriteOnly));
            QVERIFY(huge.resize(static_cast<qint64>(quiventa::kMaxTextBytes) + 1));
        } else if (name == "notes.txt") {
            writeFile(file, "Shopping:\n  0x01 eggs, 0x02 milk\n};\n");
        } else if (name == "random.bin") {
            QByteArray bytes(3000, '\0');
            for (int i = 0; i < bytes.size(); ++i)
                bytes[i] = char((i * 7919 + 13) % 251);
            writeFile(file, bytes);
        } else if (name == "photo.gif") {
            writeFile(file, QByteArray("GIF89a\x01\x00\x01\x00\x80\x00\x00", 13));
        } else if (name == "large-notes.txt") {
            // Read off the window's thread, as every large file is.
            writeFile(file, QByteArray("notes\n").repeated(int(BackgroundWork::kLargeBytes) / 5));
        }
        const auto window = shownWindow();
        // A text and an image from before, which must stay.
        const QByteArray before = samples().constFirst().bytes;
        writeFile(path("before.xbm"), before);
        QVERIFY(window->openFile(path("before.xbm")));
        QTest::keyClicks(text1(*window), "edited");
        const std::string textBefore = text1(*window)->textWithCrLf();
        const QImage canvasBefore = window->canvas().image();
        const std::string digitsBefore = window->lastImage().digits;

        const QList<SeenBox> boxes = boxesShownBy(
            [&] {
                if (source == Source::CommandLine)
                    window->openStartFile(file);
                else
                    openThrough(source, file, window.get());
            },
            1);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QString("Cannot Open File"));
        QCOMPARE(boxes[0].text, QStringLiteral("Cannot open \"%1\": %2.").arg(file, reason));
        QCOMPARE(boxes[0].icon, QMessageBox::Warning);
        QCOMPARE(boxes[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(text1(*window)->textWithCrLf(), textBefore);
        QCOMPARE(window->canvas().image(), canvasBefore);
        QCOMPARE(window->lastImage().digits, digitsBefore);
        QCOMPARE(window->windowTitle(), QString("Quiventa"));
    }

    // Root reads every file, so the refusal is only seen as another user.
    void unreadableFileNamesTheReason() {
        if (::geteuid() == 0)
            QSKIP("running as root, which may read any file");
        const QString file = writeFile(path("private.xbm"), samples().constFirst().bytes);
        // Leaves the owner the right to write only: the file exists and is a regular one, so
        // reading is the one thing that can be refused.
        QVERIFY(QFile::setPermissions(file, QFileDevice::WriteOwner));
        const auto window = shownWindow();
        const QList<SeenBox> boxes = boxesShownBy([&] { window->openFile(file); }, 1);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text,
                 QStringLiteral("Cannot open \"%1\": you are not allowed to read it.").arg(file));
        QVERIFY(text1(*window)->toPlainText().isEmpty());
    }

    // An empty file is an empty paste: "Draw Image" says so, as it does for
    // an empty text box.
    void emptyFileGivesTheEmptyTextMessage() {
        const QString file = writeFile(path("empty.xbm"), "");
        const auto window = shownWindow();
        const QList<SeenBox> boxes = boxesShownBy([&] { window->openFile(file); }, 1);
        QCOMPARE(boxes.size(), 1);
        // This is the message of the drawing step, not "Cannot open", so an empty file counts as
        // opened.
        QCOMPARE(boxes[0].text, QString("Please paste the XBM file into textbox!"));
    }

    // `quiventa 'bad\xff\xfename.xbm'` once said there was no such file:
    // the name went through a conversion that is not lossless. From the
    // command line and from a drop, a name that is not UTF-8 opens, and a
    // picture saved under such a name gets exactly that name.
    void fileNameThatIsNotUtf8Opens_data() {
        QTest::addColumn<Source>("source");
        QTest::addColumn<QByteArray>("name");
        // The names hold bytes that cannot occur in UTF-8, a newline beside a three-byte
        // character, and an encoded surrogate, which UTF-8 forbids. Row names show them in
        // hexadecimal to stay printable. The dialog sources are left out because a name is typed
        // there as text.
        for (Source source : {Source::CommandLine, Source::DropOnWindow, Source::DropOnText1})
            for (const char *name : {"bad\xff\xfename.xbm", "line\nbreak \xe2\x82\xac.xbm",
                                     "\xed\xa0\x80 surrogate.xbm"})
                QTest::addRow("%s, %s", sourceName(source), QByteArray(name).toHex().constData())
                    << source << QByteArray(name);
    }
    void fileNameThatIsNotUtf8Opens() {
        QFETCH(Source, source);
        QFETCH(QByteArray, name);
        const QByteArray bytes = samples().constFirst().bytes;
        // Joined as bytes: only the folder's part comes from a QString, and the odd name never
        // passes through one.
        const QByteArray native = QFile::encodeName(folder.path()) + "/" + name;
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())),
                 static_cast<ssize_t>(bytes.size()));
        ::close(fd);
        // The added ending selects the format, since saving accepts only names in .png or .pbm.
        const QByteArray saved = native + ".pbm";
        // QTemporaryDir removes names through Qt, which cannot name these.
        const auto removeFiles = qScopeGuard([&] {
            ::unlink(native.constData());
            ::unlink(saved.constData());
        });
        const Pasted pasted = pasteAndDraw(bytes);
        // The name as main() reads it from argv, and as a file manager
        // gives it in a drop: percent-encoded bytes.
        QByteArray argument = native;
        // Writable arrays with a null pointer at the end, as main() receives them. `argument` must
        // live until the parsing is done, because argv points into it.
        char program[] = "quiventa";
        char *argv[] = {program, argument.data(), nullptr};
        const CommandLine line = parseCommandLine(commandLineArguments(2, argv));
        QVERIFY(line.startWindow);
        // The parsed name is a QString, so it has to carry the odd bytes in a form that toNative()
        // turns back into exactly the same ones.
        QCOMPARE(nativefilename::toNative(line.file), native);
        // The slash is exempt from encoding, so the path keeps its separators, while
        // "bad\xff\xfename.xbm" becomes "bad%FF%FEname.xbm".
        const QUrl url = QUrl::fromEncoded("file://" + native.toPercentEncoding("/"));
        QVERIFY(url.isValid());
        QMimeData drop;
        drop.setUrls({url});

        std::unique_ptr<frmMain> window;
        if (source == Source::CommandLine) {
            window = shownWindow([&](frmMain &w) { w.openStartFile(line.file); });
        } else {
            window = shownWindow();
            QVERIFY(dragAndDrop(source == Source::DropOnWindow ? window.get() : dropTarget(*window),
                                source == Source::DropOnWindow ? kPictureArea : QPoint(20, 20),
                                &drop));
        }
        QTRY_VERIFY(!window->lastImage().digits.empty());
        QCOMPARE(text1(*window)->textWithCrLf(), pasted.text);

        QString error;
        QVERIFY2(pictureexport::save(window->lastImage(), nativefilename::fromNative(saved), error),
                 qPrintable(error));
        struct ::stat st {};
        // Asks the system with the raw bytes, so only a file under exactly that name passes.
        QCOMPARE(::stat(saved.constData(), &st), 0);
        QVERIFY(st.st_size > 0);
    }

    // Qt's dialog shows each byte that is not UTF-8 as U+FFFD (and lists no
    // such name), so a name typed or pasted as it is shown once named no
    // file. The one entry shown that way opens; several shown alike are
    // named in a message and the dialog stays open, the window unchanged.
    void dialogFindsNamesShownLossily_data() {
        QTest::addColumn<QByteArrayList>("files"); // made in the folder, bytes
        QTest::addColumn<QString>("typed");        // relative to the folder
        QTest::addColumn<QByteArray>("opened");    // empty: several shown alike
        QTest::newRow("bytes in the name")
            << QByteArrayList{"bad\xff\xfename.xbm", "bad.xbm"}
            << QString::fromUtf16(u"bad\uFFFD\uFFFDname.xbm") << QByteArray("bad\xff\xfename.xbm");
        QTest::newRow("bytes in the folder and the name")
            << QByteArrayList{"dir\xe9/in\xfe.xbm"} << QString::fromUtf16(u"dir\uFFFD/in\uFFFD.xbm")
            << QByteArray("dir\xe9/in\xfe.xbm");
        QTest::newRow("Latin-1 and CP850 shown alike")
            << QByteArrayList{"caf\xe9.xbm", "caf\x82.xbm", "caf\xc3\xa9.xbm"}
            << QString::fromUtf16(u"caf\uFFFD.xbm") << QByteArray();
    }
    void dialogFindsNamesShownLossily() {
        QFETCH(QByteArrayList, files);
        QFETCH(QString, typed);
        QFETCH(QByteArray, opened);
        const QByteArray bytes = samples().constFirst().bytes;
        const QByteArray top = QFile::encodeName(folder.path()) + "/";
        QByteArrayList made; // removed last first: files before their folders
        const auto removeFiles = qScopeGuard([&] {
            for (auto it = made.crbegin(); it != made.crend(); ++it)
                ::remove(it->constData());
        });
        for (const QByteArray &file : files) {
            const qsizetype slash = file.lastIndexOf('/');
            if (slash > 0 && ::mkdir((top + file.left(slash)).constData(), 0755) == 0)
                made.append(top + file.left(slash));
            const int fd = ::open((top + file).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            QVERIFY(fd >= 0);
            made.append(top + file);
            QCOMPARE(::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())),
                     static_cast<ssize_t>(bytes.size()));
            ::close(fd);
        }
        const Pasted pasted = pasteAndDraw(bytes);
        const auto window = shownWindow();
        QList<SeenBox> boxes;
        bool stayedOpen = false;
        QVERIFY(withModal<QFileDialog>([&] { action(*window, "openAction")->trigger(); },
                                       [&](QFileDialog *dialog) {
                                           boxes = boxesShownBy([&] {
                                               typeFileName(dialog, folder.filePath(typed));
                                           });
                                           stayedOpen = dialog->isVisible();
                                       }));
        if (opened.isEmpty()) {
            QCOMPARE(boxes.size(), 1);
            QCOMPARE(boxes[0].title, QString("Open XBM Image"));
            QCOMPARE(boxes[0].text,
                     QStringLiteral("Several files in \"%1\" are shown as \"%2\": their names "
                                    "are not UTF-8. Rename them so that they differ, then "
                                    "choose again.")
                         .arg(folder.path(), typed));
            QVERIFY(stayedOpen);
            QVERIFY(text1(*window)->toPlainText().isEmpty());
            QVERIFY(window->lastImage().digits.empty());
            return;
        }
        QVERIFY(boxes.isEmpty());
        QVERIFY(!stayedOpen);
        QTRY_VERIFY(!window->lastImage().digits.empty());
        QCOMPARE(text1(*window)->textWithCrLf(), pasted.text);
        QCOMPARE(window->canvas().image(), pasted.canvas);
    }

    // The shortcut goes to the window itself here, not to the text box. No drawn digits and the
    // kept text show that rejecting the dialog neither loads nor draws.
    void cancelledDialogChangesNothing() {
        const auto window = shownWindow();
        text1(*window)->setPlainText("kept");
        QVERIFY(withModal<QFileDialog>(
            [&] { QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier); },
            [](QFileDialog *dialog) { dialog->reject(); }));
        QCOMPARE(text1(*window)->toPlainText(), QString("kept"));
        QVERIFY(window->lastImage().digits.empty());
    }
};

// Makes the application object that the windows need and runs the private slots in the order of
// their declaration. The .moc file comes after it because a Q_OBJECT class defined in a source
// file needs its generated code in the same unit.
QTEST_MAIN(OpenFileTest)
#include "openfile_test.moc"
