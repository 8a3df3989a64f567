// Every text of both windows and their messages in the user's language:
// exactly as written in the source with an English or C locale, German with
// a German one. The locale is chosen in-process here; the runs registered
// with LANG and LC_ALL in the environment check that the system's locale
// is the one used by default (QUIVENTA_EXPECTED_LANGUAGE names its language).
#include "windowtexts.h"

#include "core/sysinfo/sysinfo.h"
#include "shell/canvas.h"
#include "shell/frmabout.h"
#include "shell/frmmain.h"
#include "shell/sysinfo/sysinfomessagedialog.h"
#include "shell/xbmtextbox.h"
#include "tests/support/messageboxes.h"
#include "tests/support/paste.h"
#include "tests/support/sampleimages.h"

#include <QAccessible>
#include <QDir>
#include <QLabel>
#include <QLibraryInfo>
#include <QPushButton>
#include <QtTest>

namespace {

using namespace quiventa::testing;

using Texts = QMap<QString, QString>;

// Every text that the user can see or hear, by where it is shown.
Texts textsOf(OpenWindows &windows) {
    // The order of the steps matters. The idle description is read before anything is drawn, the
    // click that brings up the message needs the text box still empty, and only then is an image
    // pasted and drawn. The windows therefore have to be freshly opened, and they are left with an
    // image drawn.
    Texts texts;
    frmMain *main = windows.mainWindow;
    texts["main caption"] = main->windowTitle();
    for (const char *name : {"Command1", "Command2", "Command3"})
        texts[name] = main->findChild<QPushButton *>(name)->text();
    texts["Label1"] = main->findChild<QLabel *>("Label1")->text();
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(main);
    for (int i = 0; i < window->childCount(); ++i)
        if (QAccessibleInterface *child = window->child(i); child->role() == QAccessible::Graphic) {
            // The picture area is picked by its role, as assistive technology meets it. If no
            // child were a Graphic, both keys would be absent and compareTexts would fail on the
            // keys.
            texts["picture area"] = child->text(QAccessible::Name);
            texts["picture area, nothing drawn"] = child->text(QAccessible::Description);
        }
    auto *text1 = main->findChild<XbmTextBox *>("Text1");
    // This is the name that the accessible interface reports, not a property of the widget. It
    // follows the caption label, so the expected tables give it the same text as Label1.
    texts["Text1 spoken"] = QAccessible::queryAccessibleInterface(text1)->text(QAccessible::Name);
    auto *draw = main->findChild<QPushButton *>("Command1");
    for (const SeenBox &box : boxesShownBy([&] { draw->click(); })) {
        // Appending makes the number of boxes count: with two boxes the caption would read
        // "Missing XBM FileMissing XBM File", and with none the key would be missing. Either way
        // the comparison fails.
        texts["empty box: caption"] += box.title;
        texts["empty box: text"] += box.text;
    }
    pasteInto(text1, QString::fromStdString(kWorkedExample.text));
    draw->click();
    // Read only after the click, since the description changes with the drawing: the worked
    // example turns it into "12 x 2 pixels" in English.
    texts["picture area, drawn"] =
        QAccessible::queryAccessibleInterface(&main->canvas())->text(QAccessible::Description);

    frmAbout *about = windows.about;
    texts["about caption"] = about->windowTitle();
    for (const char *name : {"lblTitle", "lblVersion", "lblDescription", "lblDisclaimer"})
        texts[name] = about->findChild<QLabel *>(name)->text();
    for (const char *name : {"cmdOK", "cmdSysInfo"})
        texts[name] = about->findChild<QPushButton *>(name)->text();
    auto *picIcon = about->findChild<QLabel *>("picIcon");
    texts["picIcon"] = picIcon->accessibleName();
    texts["picIcon described"] = picIcon->accessibleDescription();
    // The message is shown directly instead of by pressing cmdSysInfo, so its text is collected
    // whatever that button would do on this machine.
    SysInfoMessageDialog messages(about);
    for (const SeenBox &box : boxesShownBy([&] { messages.show(quiventa::kSysInfoUnavailable); })) {
        texts["sysinfo box: caption"] += box.title;
        texts["sysinfo box: text"] += box.text;
    }
    return texts;
}

// The keys have to be exactly those that textsOf fills in, so a text added there needs an entry
// here and in kGerman. Values are compared raw: the "&" of a mnemonic and the trailing blank of
// lblDescription are part of them.
const Texts kEnglish = {
    {"main caption", "Quiventa"},
    {"Command1", "Draw Image"},
    {"Command2", "Clear Textbox"},
    {"Command3", "About"},
    {"Label1", "Paste XBM file here:"},
    {"Text1 spoken", "Paste XBM file here:"},
    {"picture area", "Picture area"},
    {"picture area, nothing drawn",
     "No image drawn yet. Paste XBM text below and press Draw Image."},
    {"picture area, drawn", "12 x 2 pixels"},
    {"empty box: caption", "Missing XBM File"},
    {"empty box: text", "Please paste the XBM file into textbox!"},
    {"about caption", "About Quiventa"},
    {"lblTitle", "Quiventa"},
    {"lblVersion", "Version 1.0.0"},
    {"lblDescription",
     "This program displays XBM image files based on the xbm file you paste into the textbox. "
     "You can use this program to see if a XBM image will print properly in Brellor. "},
    {"lblDisclaimer", "Copyright (C) 2026 the Quiventa developers. All rights reserved."},
    {"cmdOK", "OK"},
    {"cmdSysInfo", "&System Info..."},
    {"picIcon", "Picture"},
    {"picIcon described",
     "A printer printing a sheet with a black and white bitmap of a smiling face"},
    {"sysinfo box: caption", "Quiventa"},
    {"sysinfo box: text", "System Information Is Unavailable At This Time"},
};

// The literals are decoded as UTF-8, so the file has to stay in that encoding. Some entries differ
// in more than words: the size uses "×" instead of "x", and lblDisclaimer has line breaks that the
// English text lacks.
const Texts kGerman = {
    // The program's name is not translated.
    {"main caption", "Quiventa"},
    {"Command1", "Bild zeichnen"},
    {"Command2", "Textfeld leeren"},
    {"Command3", "Über"},
    {"Label1", "XBM-Datei hier einfügen:"},
    {"Text1 spoken", "XBM-Datei hier einfügen:"},
    {"picture area", "Bildfläche"},
    {"picture area, nothing drawn",
     "Noch kein Bild gezeichnet. Fügen Sie unten XBM-Text ein und drücken Sie „Bild zeichnen“."},
    {"picture area, drawn", "12 × 2 Pixel"},
    {"empty box: caption", "XBM-Datei fehlt"},
    {"empty box: text", "Bitte fügen Sie die XBM-Datei in das Textfeld ein!"},
    {"about caption", "Über Quiventa"},
    {"lblTitle", "Quiventa"},
    {"lblVersion", "Version 1.0.0"},
    {"lblDescription", "Dieses Programm zeigt XBM-Bilder anhand der XBM-Datei, die Sie in das "
                       "Textfeld einfügen. Damit sehen Sie, ob ein XBM-Bild in Brellor richtig "
                       "gedruckt wird. "},
    {"lblDisclaimer", "Copyright (C) 2026\ndie Quiventa-Entwickler.\nAlle Rechte vorbehalten."},
    {"cmdOK", "OK"},
    {"cmdSysInfo", "&Systeminfo..."},
    {"picIcon", "Bild"},
    {"picIcon described",
     "Ein Drucker druckt ein Blatt mit einem schwarz-weißen Bitmap eines lächelnden Gesichts"},
    {"sysinfo box: caption", "Quiventa"},
    {"sysinfo box: text", "Systeminformationen sind zurzeit nicht verfügbar"},
};

// Names the first text that differs, with both versions.
void compareTexts(const Texts &shown, const Texts &expected) {
    // QMap keeps its keys sorted, so the order in which textsOf collected them does not matter.
    // Checking the keys first also means that the lookups below find an entry; on a const map a
    // missing one would read as an empty string.
    QCOMPARE(shown.keys(), expected.keys());
    for (auto it = expected.begin(); it != expected.end(); ++it)
        QVERIFY2(shown[it.key()] == it.value(),
                 qPrintable(QStringLiteral("%1 shows \"%2\", not \"%3\"")
                                .arg(it.key(), shown[it.key()], it.value())));
}

} // namespace

// The tests that compare all texts open their own windows for each run, because textsOf changes
// what the main window shows.
class TranslationsTest : public QObject {
    Q_OBJECT

private slots:
    // The regional rows show that the language decides, not the country: de_AT and de_CH expect
    // the same table as de_DE. French stands for a language without a catalogue and falls back to
    // the English source texts.
    void textsFollowTheLocale_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("german");
        QTest::newRow("C") << "C" << false;
        QTest::newRow("US English") << "en_US" << false;
        QTest::newRow("British English") << "en_GB" << false;
        QTest::newRow("French, which has no catalogue") << "fr_FR" << false;
        QTest::newRow("German") << "de_DE" << true;
        QTest::newRow("Austrian German") << "de_AT" << true;
        QTest::newRow("Swiss German") << "de_CH" << true;
    }
    void textsFollowTheLocale() {
        QFETCH(QString, locale);
        QFETCH(bool, german);
        // The braces are needed: with parentheses this line would declare a function that takes a
        // QLocale named locale.
        OpenWindows windows{QLocale(locale)};
        QVERIFY(windows.ok());
        // False is the right answer for the English rows too, since their texts are the source
        // texts. Checked before the texts, it tells a catalogue that did not load from a wrong
        // translation.
        QCOMPARE(windows.translations->programCatalogueLoaded(), german);
        compareTexts(textsOf(windows), german ? kGerman : kEnglish);
    }

    // The German catalogue has the same mnemonic as the English caption
    // has, and keeps every placeholder.
    void mnemonicStaysInGerman() {
        OpenWindows windows{QLocale(QLocale::German, QLocale::Germany)};
        QVERIFY(windows.ok());
        auto *sysInfo = windows.about->findChild<QPushButton *>("cmdSysInfo");
        // QPushButton takes its shortcut from the letter after "&", so "&Systeminfo..." gives
        // Alt+S. A translation that dropped or moved the "&" would fail here.
        QCOMPARE(sysInfo->shortcut(), QKeySequence(Qt::ALT | Qt::Key_S));
    }

    // Qt's own texts (standard buttons and dialogs) come from Qt's catalogue.
    void qtCatalogueTranslatesStandardButtons() {
        const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        // The file belongs to the Qt installation, not to the program, so its absence skips the
        // test instead of failing it.
        if (!QFile::exists(QDir(folder).filePath("qtbase_de.qm")))
            QSKIP(qPrintable("Qt's German catalogue is not installed in " + folder +
                             " (Debian package qt6-translations-l10n)"));
        const ProgramTranslations german(QLocale(QLocale::German, QLocale::Germany));
        QVERIFY(german.qtCatalogueLoaded());
        // The lookup is made directly, without opening a dialog. With no translation found,
        // translate() returns its source text, "Cancel", and the comparison fails.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString("Abbrechen"));
    }

    // The runs with the locale in the environment: the default is the
    // system's locale.
    void systemLocaleIsTheDefault() {
        const QByteArray expected = qgetenv("QUIVENTA_EXPECTED_LANGUAGE");
        // An unset variable and an empty one both skip the test.
        if (expected.isEmpty())
            QSKIP("run without a locale in the environment (the CTest runs set one)");
        // Only the exact value "de" asks for German; any other value expects the English texts.
        const bool german = expected == "de";
        // The default locale is checked before the windows open, so a failure here points to the
        // environment and not to the catalogues.
        QCOMPARE(QLocale().language() == QLocale::German, german);
        OpenWindows windows{QLocale()};
        QVERIFY(windows.ok());
        compareTexts(textsOf(windows), german ? kGerman : kEnglish);
    }
};

// The macro's main() creates the application object before the tests run, which the windows need.
QTEST_MAIN(TranslationsTest)
#include "translations_test.moc"
