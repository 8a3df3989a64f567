// Save Image As..., Copy Image, Check... and Fix Text of the main window,
// Open... of a picture, and the picture area's context menu that offers
// them.
#include "tests/support/viewerfiles.h"

#include "core/check/reportformat.h"
#include "core/fix/fixtext.h"
#include "core/text/pastedtext.h"
#include "shell/checkwindow.h"
#include "shell/nativefilename.h"
#include "shell/pictureexport.h"
#include "tests/support/checkof.h"

#include <QContextMenuEvent>
#include <QFileDialog>
#include <QImageReader>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace viewertest;
using quiventa::testing::boxesShownBy;
using quiventa::testing::SeenBox;

namespace {

// 16 pixels a row; three bytes fill row 0 and half of row 1: the other
// half of row 1 is inside the picture but never painted.
const QByteArray kPartlyFilledRow =
    "#define p_width 16\r\n#define p_height 2\r\n{\r\n0x01, 0x80, 0xf0 };";

QString pixelText(const QImage &image, int x, int y) {
    const QRgb p = image.pixel(x, y);
    return QStringLiteral("(%1, %2): rgba(%3, %4, %5, %6)")
        .arg(x)
        .arg(y)
        .arg(qRed(p))
        .arg(qGreen(p))
        .arg(qBlue(p))
        .arg(qAlpha(p));
}

} // namespace

class PictureActionsTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder;

    static void draw(frmMain &window, const QByteArray &bytes) {
        quiventa::testing::pasteInto(text1(window), QString::fromUtf8(bytes));
        window.findChild<QPushButton *>("Command1")->click();
    }

    // Saves through the dialog, typing `name` into it.
    static void saveThroughDialog(frmMain &window, const QString &name) {
        QVERIFY(withModal<QFileDialog>(
            [&] { action(window, "saveImageAction")->trigger(); },
            [&](QFileDialog *dialog) {
                QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
                QCOMPARE(dialog->nameFilters(),
                         QStringList({"PNG images (*.png)", "PBM images (*.pbm)"}));
                typeFileName(dialog, name);
            }));
    }

    enum class Unpainted { Transparent, White };

    // The picture agrees with what the canvas shows where both have it:
    // painted pixels opaque black or white, unpainted ones transparent (any
    // colour) or opaque white.
    static void expectPictureOfCanvas(const QImage &picture, const QImage &canvas,
                                      const QImage &background, Unpainted unpainted) {
        const auto isUnpainted = [&](QRgb p) {
            return unpainted == Unpainted::Transparent ? qAlpha(p) == 0 : p == 0xFFFFFFFFu;
        };
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb got = picture.pixel(x, y);
                if (x >= canvas.width() || y >= canvas.height()) {
                    QVERIFY2(got == 0xFF000000u || got == 0xFFFFFFFFu || isUnpainted(got),
                             qPrintable(pixelText(picture, x, y)));
                    continue;
                }
                const bool painted = canvas.pixel(x, y) != background.pixel(x, y);
                const bool same =
                    painted ? got == (canvas.pixel(x, y) | 0xFF000000u) : isUnpainted(got);
                QVERIFY2(same, qPrintable(pixelText(picture, x, y) + " on the canvas " +
                                          pixelText(canvas, x, y)));
            }
    }

private slots:
    void initTestCase() { QVERIFY(folder.isValid()); }

    void saveAndCopyNeedADrawnImage() {
        const auto window = shownWindow();
        QAction *save = action(*window, "saveImageAction");
        QAction *copy = action(*window, "copyImageAction");
        QVERIFY(!save->isEnabled() && !copy->isEnabled());
        // The empty text's message draws nothing.
        QCOMPARE(
            boxesShownBy([&] { window->findChild<QPushButton *>("Command1")->click(); }).size(), 1);
        QVERIFY(!save->isEnabled() && !copy->isEnabled());
        // Blanks decode to nothing: still nothing drawn.
        draw(*window, "   \r\n");
        QVERIFY(!save->isEnabled() && !copy->isEnabled());
        draw(*window, kPartlyFilledRow);
        QVERIFY(save->isEnabled() && copy->isEnabled());
        // Clearing the box keeps the picture, as it keeps the screen.
        window->findChild<QPushButton *>("Command2")->click();
        QVERIFY(save->isEnabled() && copy->isEnabled());
    }

    void savedPictureIsWhatWasPainted_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QSize>("size");
        for (const char *extension : {"png", "pbm", "PNG"}) {
            QTest::addRow("partly filled row, %s", extension)
                << kPartlyFilledRow << QString(extension) << QSize(16, 2);
            QTest::addRow("wider than the window, %s", extension)
                << samples()[3].bytes << QString(extension) << QSize(600, 2);
        }
    }
    void savedPictureIsWhatWasPainted() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, extension);
        QFETCH(QSize, size);
        const auto window = shownWindow();
        const QImage background = window->canvas().image();
        draw(*window, bytes);
        const QImage canvas = window->canvas().image();
        // Repaints cover the image on the screen, not the saved picture.
        window->resize(window->size() + QSize(1, 1));
        QVERIFY(window->canvas().image() != canvas);

        const QString file = folder.filePath("saved." + extension);
        QFile::remove(file);
        saveThroughDialog(*window, file);
        QImageReader reader(file);
        QCOMPARE(QString(reader.format()), extension.toLower());
        const QImage saved = reader.read().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(saved.size(), size);
        // Unpainted: transparent in PNG, white in PBM.
        expectPictureOfCanvas(saved, canvas, background,
                              extension.toLower() == "png" ? Unpainted::Transparent
                                                           : Unpainted::White);
    }

    void copiedPictureIsWhatWasPainted() {
        const auto window = shownWindow();
        const QImage background = window->canvas().image();
        draw(*window, kPartlyFilledRow);
        const QImage canvas = window->canvas().image();
        QApplication::clipboard()->clear();
        // From the text box, where Ctrl+C would copy text.
        text1(*window)->setFocus();
        QTest::keyClick(text1(*window), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        const QImage copied =
            QApplication::clipboard()->image().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(copied.size(), QSize(16, 2));
        QVERIFY(copied.hasAlphaChannel());
        expectPictureOfCanvas(copied, canvas, background, Unpainted::Transparent);
    }

    void saveWithAnotherExtensionSaysWhy() {
        const auto window = shownWindow();
        draw(*window, kPartlyFilledRow);
        const QString file = folder.filePath("picture.jpg");
        const QList<SeenBox> boxes = boxesShownBy([&] { saveThroughDialog(*window, file); }, 1);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QString("Cannot Save Image"));
        QCOMPARE(
            boxes[0].text,
            QStringLiteral("Cannot save \"%1\": the name must end in .png or .pbm.").arg(file));
        QVERIFY(!QFile::exists(file));
    }

    // Save Image As... writes through the program's one writer: a 0600
    // file stays 0600, a link stays a link, and a read-only file or a
    // folder is refused with the reason, and left as it was.
    void saveKeepsOrRefusesWhatItWouldReplace() {
        const auto window = shownWindow();
        draw(*window, kPartlyFilledRow);
        const QString secret = folder.filePath("secret.png");
        const QString real = folder.filePath("real.pbm");
        const QString link = folder.filePath("link.pbm");
        const QString readOnly = folder.filePath("read-only.png");
        const QString folderName = folder.filePath("folder.png");
        for (const QString &name : {secret, real, readOnly}) {
            QFile f(name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("old");
        }
        QVERIFY(QFile::setPermissions(secret, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QVERIFY(QFile::link("real.pbm", link));
        QVERIFY(QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                                    QFileDevice::ReadOther));
        QVERIFY(QDir(folder.path()).mkdir("folder.png"));
        QString error;
        QVERIFY2(pictureexport::save(window->lastImage(), secret, error), qPrintable(error));
        QCOMPARE(QFile::permissions(secret), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ReadUser | QFileDevice::WriteUser);
        QVERIFY2(pictureexport::save(window->lastImage(), link, error), qPrintable(error));
        QVERIFY(QFileInfo(link).isSymLink());
        QFile written(real);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(written.readAll().startsWith("P4"));
        const struct {
            QString name, reason;
        } refused[] = {{readOnly, "it is read-only"},
                       {folderName, "it is a folder or a device, not a file"}};
        for (const auto &c : refused) {
            QVERIFY(!pictureexport::save(window->lastImage(), c.name, error));
            QCOMPARE(error, c.reason);
        }
        QFile kept(readOnly);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("old"));
        QCOMPARE(QDir(folder.path()).entryList({"*.tmp"}, QDir::Files | QDir::Hidden),
                 QStringList());
    }

    // Save Image As never replaces the picture that was opened, by its
    // name or a link to it: it says what the save would do before any
    // question whether to replace it, keeps the dialog open, and writes
    // nothing.
    void saveRefusesToReplaceTheOpenedPicture() {
        const QString opened = folder.filePath("colour.png");
        QImage colour(6, 2, QImage::Format_RGB32);
        colour.fill(QColor(200, 40, 90));
        QVERIFY(colour.save(opened, "PNG"));
        QFile original(opened);
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray bytes = original.readAll();
        original.close();
        const QString link = folder.filePath("link-to-colour.png");
        QVERIFY(QFile::link("colour.png", link));
        const auto window = shownWindow();
        QVERIFY(window->openFile(opened));
        for (const QString &name : {opened, link}) {
            bool stayedOpen = false;
            const QList<SeenBox> boxes = boxesShownBy(
                [&] {
                    QVERIFY(withModal<QFileDialog>(
                        [&] { action(*window, "saveImageAction")->trigger(); },
                        [&](QFileDialog *dialog) {
                            typeFileName(dialog, name);
                            stayedOpen = dialog->isVisible();
                        }));
                },
                1);
            QCOMPARE(boxes.size(), 1);
            QCOMPARE(boxes[0].text,
                     QString("\"%1\" is the picture you opened: saving here would replace it "
                             "with its two-colour rendering. Choose another name.")
                         .arg(QDir::toNativeSeparators(opened)));
            QVERIFY(stayedOpen);
            QFile kept(opened);
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), bytes);
        }
    }

    // A file whose name is not UTF-8, chosen in the Save dialog as Qt shows
    // it (U+FFFD for each such byte), is that file: replacing it is asked
    // for (Qt's own check sees no such file), and it is written, through
    // the safe writer, under its own bytes, with no new name beside it.
    void saveOverNameShownLossily_data() {
        QTest::addColumn<QByteArray>("existing"); // made in a fresh folder, bytes
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("answer"); // to the question, if one is asked
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("replace, PNG")
            << QByteArray("old\xff\xfe.png") << QString::fromUtf16(u"old\uFFFD\uFFFD.png")
            << int(QMessageBox::Yes) << QByteArray("old\xff\xfe.png");
        QTest::newRow("replace, PBM")
            << QByteArray("caf\xe9.pbm") << QString::fromUtf16(u"caf\uFFFD.pbm")
            << int(QMessageBox::Yes) << QByteArray("caf\xe9.pbm");
        QTest::newRow("keep") << QByteArray("old\xff\xfe.png")
                              << QString::fromUtf16(u"old\uFFFD\uFFFD.png") << int(QMessageBox::No)
                              << QByteArray();
        QTest::newRow("new name in a folder shown lossily")
            << QByteArray("dir\xff/") << QString::fromUtf16(u"dir\uFFFD/new.pbm")
            << int(QMessageBox::Yes) << QByteArray("dir\xff/new.pbm");
    }
    void saveOverNameShownLossily() {
        QFETCH(QByteArray, existing);
        QFETCH(QString, typed);
        QFETCH(int, answer);
        QFETCH(QByteArray, written);
        QTemporaryDir fresh(folder.filePath("lossy-XXXXXX"));
        QVERIFY(fresh.isValid());
        const QByteArray top = QFile::encodeName(fresh.path()) + "/";
        const QByteArray made = top + existing;
        const bool isFolder = existing.endsWith('/');
        // QTemporaryDir removes names through Qt, which cannot name these.
        const auto removeFiles = qScopeGuard([&] {
            if (!written.isEmpty())
                ::remove((top + written).constData());
            ::remove(made.constData());
        });
        if (isFolder) {
            QCOMPARE(::mkdir(made.constData(), 0755), 0);
        } else {
            QFile old;
            QVERIFY(old.open(::fopen(made.constData(), "wb"), QIODevice::WriteOnly,
                             QFileDevice::AutoCloseHandle));
            QCOMPARE(old.write("old"), 3);
        }
        const auto window = shownWindow();
        draw(*window, kPartlyFilledRow);
        // Every box until the window is back, a failure to save included.
        bool stayedOpen = false;
        bool dialogShown = false;
        const QList<SeenBox> boxes = boxesShownBy(
            [&] {
                dialogShown =
                    withModal<QFileDialog>([&] { action(*window, "saveImageAction")->trigger(); },
                                           [&](QFileDialog *dialog) {
                                               typeFileName(dialog, fresh.filePath(typed));
                                               stayedOpen = dialog->isVisible();
                                           });
            },
            0, QMessageBox::StandardButton(answer));
        QVERIFY(dialogShown);
        if (isFolder) {
            QVERIFY(boxes.isEmpty());
        } else {
            QCOMPARE(boxes.size(), 1);
            QCOMPARE(boxes[0].title, QString("Save Image As"));
            QCOMPARE(boxes[0].text,
                     QString("%1 already exists.\nDo you want to replace it?").arg(typed));
            QCOMPARE(boxes[0].buttons, QMessageBox::Yes | QMessageBox::No);
        }
        QCOMPARE(stayedOpen, written.isEmpty());
        // What the folder holds, as bytes: the names made, nothing beside.
        std::vector<std::string> names;
        for (const auto &entry : std::filesystem::recursive_directory_iterator(top.toStdString()))
            names.push_back(entry.path().string().substr(static_cast<std::size_t>(top.size())));
        std::sort(names.begin(), names.end());
        std::vector<std::string> expected{existing.chopped(isFolder ? 1 : 0).toStdString()};
        if (isFolder)
            expected.push_back(written.toStdString());
        QCOMPARE(names, expected);
        QFile file;
        QVERIFY(
            file.open(::fopen((top + (written.isEmpty() ? existing : written)).constData(), "rb"),
                      QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
        const QByteArray content = file.readAll();
        if (written.isEmpty())
            QCOMPARE(content, QByteArray("old"));
        else
            QVERIFY(content.startsWith(written.endsWith(".png") ? "\x89PNG" : "P4"));
    }

    void contextMenuOffersTheActionsOnThePictureArea() {
        const auto window = shownWindow();
        QMenu &menu = window->pictureMenu();
        QStringList shown;
        for (QAction *a : menu.actions())
            if (!a->isSeparator())
                shown << a->text() + " " + a->shortcut().toString();
        QCOMPARE(shown, QStringList({"&Open... Ctrl+O", "&Save Image As... Ctrl+Shift+S",
                                     "&Copy Image Ctrl+Shift+C", "C&heck... Ctrl+Shift+K",
                                     "&Fix Text Ctrl+Shift+F"}));
        for (QAction *a : menu.actions())
            QVERIFY(a->isSeparator() ||
                    (a->isShortcutVisibleInContextMenu() && window->actions().contains(a)));

        const auto rightClick = [&](QWidget *target, QPoint pos) {
            QContextMenuEvent event(QContextMenuEvent::Mouse, pos, target->mapToGlobal(pos));
            QApplication::sendEvent(target, &event);
        };
        rightClick(window->findChild<QPushButton *>("Command1"), QPoint(5, 5));
        QVERIFY(!menu.isVisible());
        rightClick(window.get(), QPoint(300, 100));
        QTRY_VERIFY(menu.isVisible());
        menu.close();
    }

    void checkShowsTheReportOfTheBoxBesideTheWindow() {
        const auto window = shownWindow();
        // An empty box has a report too (what "Draw Image" would refuse).
        action(*window, "checkAction")->trigger();
        CheckWindow *check = shownCheckWindow();
        QVERIFY(check);
        const QString emptyReport = check->reportText();
        QVERIFY2(emptyReport.contains("verdict"), qPrintable(emptyReport));

        draw(*window, kPartlyFilledRow);
        const QImage drawn = window->canvas().image();
        QTest::keyClick(window.get(), Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(shownCheckWindow(), check);
        QVERIFY(check->reportText() != emptyReport);
        QVERIFY(!check->isModal());
        // Beside the main window, not over it (covering it would repaint
        // it), where the screen has room for both.
        const QRect screen = window->screen()->availableGeometry();
        if (screen.width() >= 1100)
            QVERIFY(!check->frameGeometry().intersects(window->frameGeometry()));
        QVERIFY(screen.contains(check->geometry()));
        QVERIFY(check->width() >= 560);
        // Never over the picture area.
        const QRect picture(window->mapToGlobal(QPoint(0, 0)), window->pictureArea().size());
        QVERIFY(!check->frameGeometry().intersects(picture));
        QCOMPARE(check->windowTitle(), QString("Check of Text1"));
        QVERIFY2(check->reportText().startsWith("Text1"), qPrintable(check->reportText()));
        // Coming back from it is no activation: the image stays.
        QTRY_COMPARE(QApplication::activeWindow(), check);
        window->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), window.get());
        QCOMPARE(window->canvas().image(), drawn);

        // A second Check... reports the text as it is now, in the same window.
        const QString file = folder.filePath("checked.xbm");
        writeFile(file, samples()[1].bytes);
        QVERIFY(window->openFile(file));
        action(*window, "checkAction")->trigger();
        QCOMPARE(check->windowTitle(), QStringLiteral("Check of %1").arg(file));
        QVERIFY2(check->reportText().startsWith(file), qPrintable(check->reportText()));
        QTest::keyClicks(text1(*window), "0x00");
        action(*window, "checkAction")->trigger();
        QCOMPARE(check->windowTitle(), QString("Check of Text1"));
        check->close();
    }

    // An opened file is checked and fixed by its bytes, as the command line
    // checks and fixes it, until its text is edited: the same report, with
    // the same places and edits, and the text of the same fixed bytes.
    void openedFilesAreCheckedAsTheCommandLineChecksThem() {
        const auto window = shownWindow();
        const std::string head =
            "#define t_width 8\n#define t_height 2\nstatic char t_bits[] = {\n";
        const struct {
            const char *name;
            std::string bytes;
        } cases[] = {
            {"lone CR", "#define t_width 8\r#define t_height 2\rstatic char t_bits[] = {\r"
                        " 0x01, 0x02 };\r"},
            {"lone CR in the data", head + " 0x01\r0x02, 0X03, 0x04 };\n"},
            {"CR LF", "#define t_width 8\r\n#define t_height 2\r\nstatic char t_bits[] = {\r\n"
                      " 0x01, 0X02 };\r\n"},
            {"mixed line ends", head + " 0x01,\r\n 0x02\r 0x03 };\n"},
            {"byte-order mark", "\xEF\xBB\xBF" + head + " 0x01, 0x02 };\n"},
            {"byte-order mark and comment", "\xEF\xBB\xBF/* c */\n" + head + " 0x01, 0x02 };\n"},
            {"invalid UTF-8", "/* \xFF\xC3 */\n" + head + " 0x01, \t0x02 };\n"},
            {"NUL", head + " 0x01, 0x02 }; /* \0 */\n"},
        };
        for (const auto &c : cases) {
            const QString file = folder.filePath(QStringLiteral("bytes-%1.xbm").arg(c.name));
            writeFile(file, QByteArray::fromStdString(c.bytes));
            QVERIFY(window->openFile(file));
            action(*window, "checkAction")->trigger();
            CheckWindow *check = shownCheckWindow();
            QVERIFY2(check, c.name);
            const quiventa::CheckReport cli =
                quiventa::testing::checkOf(nativefilename::toNativeString(file), c.bytes);
            QCOMPARE(check->reportText(), QString::fromStdString(quiventa::formatReportText(cli)));
            check->close();

            const quiventa::FixedText fixed = quiventa::fixXbmBytes(c.bytes, "t");
            if (!fixed.ok())
                continue; // refused with a message, as on the command line
            action(*window, "fixTextAction")->trigger();
            QCOMPARE(text1(*window)->textWithCrLf(), quiventa::textAsPasted(fixed.text));
        }
    }

    // Fix Text: the text that prints as a standard reader shows it, in
    // place of Text1's, as one edit that Undo takes back and Redo makes
    // again; a fixed text stays as it is.
    void fixTextIsOneUndoableEdit() {
        const auto window = shownWindow();
        XbmTextBox *box = text1(*window);
        // Hot-spot lines push the data to line 6, a padding bit is black.
        const QByteArray hotSpot = "#define h_width 6\r\n#define h_height 2\r\n"
                                   "#define h_x_hot 1\r\n#define h_y_hot 1\r\n"
                                   "static char h_bits[] = {\r\n   0xc1, 0x3f};\r\n";
        // The check's two edits, every other byte kept.
        const std::string fixed = "#define h_width 6\r\n#define h_height 2\r\n"
                                  "static char h_bits[] = {\r\n"
                                  "   0x01, 0x3f};\r\n";
        quiventa::testing::pasteInto(box, QString::fromUtf8(hotSpot));
        const std::string before = box->textWithCrLf();
        QAction *fix = action(*window, "fixTextAction");
        QVERIFY(window->pictureMenu().actions().contains(fix));
        QVERIFY(boxesShownBy([&] { fix->trigger(); }).isEmpty());
        QCOMPARE(box->textWithCrLf(), fixed);
        box->undo();
        QCOMPARE(box->textWithCrLf(), before);
        box->redo();
        QCOMPARE(box->textWithCrLf(), fixed);
        // Fixed again: the same text, and no new step (one undo is the
        // paste's text again).
        fix->trigger();
        QCOMPARE(box->textWithCrLf(), fixed);
        box->undo();
        QCOMPARE(box->textWithCrLf(), before);
        // What it paints is what the standard reader shows: row 0 pixel 0,
        // row 1 pixels 0 to 5, nothing in the padding.
        box->redo();
        window->findChild<QPushButton *>("Command1")->click();
        const QImage canvas = window->canvas().image();
        QCOMPARE(canvas.pixel(0, 0), 0xFF000000u);
        QCOMPARE(canvas.pixel(1, 0), 0xFFFFFFFFu);
        QCOMPARE(canvas.pixel(5, 1), 0xFF000000u);
        QCOMPARE(canvas.pixel(7, 0), 0xFFFFFFFFu);
    }

    void fixTextOfATextWithoutPictureSaysWhy() {
        const auto window = shownWindow();
        XbmTextBox *box = text1(*window);
        quiventa::testing::pasteInto(box, "no picture here");
        const std::string before = box->textWithCrLf();
        const QList<SeenBox> boxes =
            boxesShownBy([&] { action(*window, "fixTextAction")->trigger(); }, 1);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QString("Cannot Fix Text"));
        QVERIFY2(boxes[0].text.contains("standard XBM reader"), qPrintable(boxes[0].text));
        QCOMPARE(box->textWithCrLf(), before);
    }

    // Open... of a PNG or PBM picture, or the picture named on the command
    // line, fills Text1 with its XBM text and draws it: the same as pasting
    // that text.
    void openedPictureFillsText1WithItsText_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("onCommandLine");
        QTest::newRow("png") << "png" << false;
        QTest::newRow("pbm") << "pbm" << false;
        QTest::newRow("png on the command line") << "png" << true;
        QTest::newRow("pbm on the command line") << "pbm" << true;
    }
    void openedPictureFillsText1WithItsText() {
        QFETCH(QString, format);
        QFETCH(bool, onCommandLine);
        QImage picture(10, 2, QImage::Format_RGB32);
        picture.fill(Qt::white);
        picture.setPixel(0, 0, qRgb(0, 0, 0));
        picture.setPixel(9, 0, qRgb(40, 40, 40));
        picture.setPixel(3, 1, qRgb(0, 0, 100));
        const QString file = folder.filePath("pic." + format);
        QVERIFY(picture.save(file, format.toUpper().toLatin1().constData()));
        const QByteArray expected = "#define pic_width 10\n#define pic_height 2\n"
                                    "static unsigned char pic_bits[] = {\n"
                                    "   0x01, 0x02, 0x08, 0x00 };\n";
        const Pasted pasted = pasteAndDraw(expected);
        if (onCommandLine) {
            const auto window = shownWindow([&](frmMain &w) { w.openStartFile(file); });
            QTRY_VERIFY(!window->lastImage().digits.empty());
            QCOMPARE(text1(*window)->textWithCrLf(), pasted.text);
            QCOMPARE(window->canvas().image(), pasted.canvas);
            return;
        }
        const auto window = shownWindow();
        QVERIFY(withModal<QFileDialog>([&] { action(*window, "openAction")->trigger(); },
                                       [&](QFileDialog *dialog) {
                                           QVERIFY(dialog->nameFilters().contains(
                                               "Pictures (*.png *.pbm *.pgm *.ppm *.pnm)"));
                                           typeFileName(dialog, file);
                                       }));
        QTRY_VERIFY(!window->lastImage().digits.empty());
        QCOMPARE(text1(*window)->textWithCrLf(), pasted.text);
        QCOMPARE(window->canvas().image(), pasted.canvas);
    }

    // A picture whose name is not UTF-8 opens as a picture, as it does
    // under a UTF-8 name: Text1 gets the same text (the byte that is not
    // UTF-8 becomes one "_" of the name, as "_" itself does).
    void openedPictureWithANameThatIsNotUtf8() {
        const QByteArray pbm = "P1\n3 2\n1 0 1\n0 1 0\n";
        const QByteArray folderBytes = QFile::encodeName(folder.path());
        const QByteArray plain = folderBytes + "/pic_.pbm";
        const QByteArray notUtf8 = folderBytes + "/pic\xff.pbm";
        const auto removeFiles = qScopeGuard([&] {
            ::unlink(plain.constData());
            ::unlink(notUtf8.constData());
        });
        for (const QByteArray &name : {plain, notUtf8}) {
            const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            QVERIFY(fd >= 0);
            QCOMPARE(::write(fd, pbm.constData(), static_cast<size_t>(pbm.size())),
                     static_cast<ssize_t>(pbm.size()));
            ::close(fd);
        }
        const auto window = shownWindow();
        QVERIFY(window->openFile(nativefilename::fromNative(plain)));
        const std::string expected = text1(*window)->textWithCrLf();
        QVERIFY2(expected.find("pic__width 3") != std::string::npos, expected.c_str());
        quiventa::testing::pasteInto(text1(*window), "kept");
        QVERIFY(window->openFile(nativefilename::fromNative(notUtf8)));
        QCOMPARE(text1(*window)->textWithCrLf(), expected);
    }

    void openedBrokenPictureSaysWhy() {
        const QString file = folder.filePath("broken.png");
        {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
        }
        const auto window = shownWindow();
        quiventa::testing::pasteInto(text1(*window), "kept");
        const QList<SeenBox> boxes = boxesShownBy([&] { window->openFile(file); }, 1);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QString("Cannot Open File"));
        QVERIFY2(boxes[0].text.contains("broken.png") && boxes[0].text.contains("PNG"),
                 qPrintable(boxes[0].text));
        QCOMPARE(text1(*window)->textWithCrLf(), std::string("kept"));
    }
};

QTEST_MAIN(PictureActionsTest)
#include "pictureactions_test.moc"
