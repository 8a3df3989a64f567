<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>BackgroundWork</name>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>There is not enough memory for this.</source>
        <translation>Dafür reicht der Speicher nicht.</translation>
    </message>
</context>
<context>
    <name>CheckPicturePane</name>
    <message>
        <source>%1 x %2 pixels</source>
        <extracomment>The size of a picture of the Check window: width x height</extracomment>
        <translation>%1 × %2 Pixel</translation>
    </message>
</context>
<context>
    <name>CheckWindow</name>
    <message>
        <source>Printed (the printing product)</source>
        <translation>Gedruckt (vom Druckprodukt)</translation>
    </message>
    <message>
        <source>Standard XBM reader</source>
        <translation>Standard-XBM-Leser</translation>
    </message>
    <message>
        <source>Difference</source>
        <translation>Unterschied</translation>
    </message>
    <message>
        <source>printed black, white in the standard picture</source>
        <translation>schwarz gedruckt, im Standardbild weiß</translation>
    </message>
    <message>
        <source>printed white, black in the standard picture</source>
        <translation>weiß gedruckt, im Standardbild schwarz</translation>
    </message>
    <message>
        <source>not printed, black in the standard picture</source>
        <translation>nicht gedruckt, im Standardbild schwarz</translation>
    </message>
    <message>
        <source>not printed, white in the standard picture</source>
        <translation>nicht gedruckt, im Standardbild weiß</translation>
    </message>
    <message>
        <source>no pixel</source>
        <translation>kein Pixel</translation>
    </message>
    <message>
        <source>Fit</source>
        <translation>Einpassen</translation>
    </message>
    <message>
        <source>%1x</source>
        <translation>%1x</translation>
    </message>
    <message>
        <source>&amp;Zoom:</source>
        <translation>&amp;Zoom:</translation>
    </message>
    <message>
        <source>&amp;Findings</source>
        <translation>&amp;Befunde</translation>
    </message>
    <message>
        <source>&amp;Report</source>
        <translation>&amp;Bericht</translation>
    </message>
    <message>
        <source>The standard reader refuses the text: %1</source>
        <translation>Der Standardleser lehnt den Text ab: %1</translation>
    </message>
    <message>
        <source>%1:%2: %3</source>
        <translation>%1:%2: %3</translation>
    </message>
    <message>
        <source>No findings.</source>
        <translation>Keine Befunde.</translation>
    </message>
    <message>
        <source>printed black</source>
        <translation>schwarz gedruckt</translation>
    </message>
    <message>
        <source>printed white</source>
        <translation>weiß gedruckt</translation>
    </message>
    <message>
        <source>not printed</source>
        <translation>nicht gedruckt</translation>
    </message>
    <message>
        <source>not in the standard picture</source>
        <translation>nicht im Standardbild</translation>
    </message>
    <message>
        <source>standard black</source>
        <translation>im Standardbild schwarz</translation>
    </message>
    <message>
        <source>standard white</source>
        <translation>im Standardbild weiß</translation>
    </message>
    <message>
        <source>x %1, y %2: %3, %4</source>
        <translation>x %1, y %2: %3, %4</translation>
    </message>
    <message>
        <source>; painted by the entry at line %1, column %2</source>
        <translation>; gemalt vom Eintrag in Zeile %1, Spalte %2</translation>
    </message>
    <message>
        <source>The text of this finding has changed since the check: its place shows again once the check of the new text is done.</source>
        <translation>Der Text dieses Befunds hat sich seit der Prüfung geändert: Seine Stelle wird wieder gezeigt, sobald die Prüfung des neuen Textes fertig ist.</translation>
    </message>
    <message>
        <source>&amp;Apply this edit</source>
        <translation>Diese Änderung &amp;anwenden</translation>
    </message>
    <message>
        <source>Its text has changed since the check.</source>
        <translation>Sein Text hat sich seit der Prüfung geändert.</translation>
    </message>
    <message>
        <source>warning: %1</source>
        <translation>Warnung: %1</translation>
    </message>
    <message>
        <source>note: %1</source>
        <translation>Hinweis: %1</translation>
    </message>
    <message>
        <source>Colour: %1</source>
        <extracomment>The accessible name of a legend&apos;s colour swatch</extracomment>
        <translation>Farbe: %1</translation>
    </message>
    <message>
        <source>Findings</source>
        <translation>Befunde</translation>
    </message>
    <message>
        <source>Report</source>
        <translation>Bericht</translation>
    </message>
</context>
<context>
    <name>CommandLineText</name>
    <message>
        <source>Quiventa draws an XBM image by the rules of the product that prints it.</source>
        <translation>Quiventa zeichnet ein XBM-Bild nach den Regeln des Produkts, das es druckt.</translation>
    </message>
    <message>
        <source>Show this help and exit.</source>
        <translation>Diese Hilfe zeigen und beenden.</translation>
    </message>
    <message>
        <source>Show the program&apos;s version and exit.</source>
        <translation>Die Version des Programms zeigen und beenden.</translation>
    </message>
    <message>
        <source>An XBM file to open and draw once the window is shown.</source>
        <translation>Eine XBM-Datei, die geöffnet und gezeichnet wird, sobald das Fenster erscheint.</translation>
    </message>
    <message>
        <source>Try &apos;quiventa --help&apos; for more information.</source>
        <translation>„quiventa --help“ zeigt mehr dazu.</translation>
    </message>
    <message>
        <source>Only one FILE can be opened; %1 were given.</source>
        <translation>Nur eine Datei (FILE) kann geöffnet werden; %1 wurden angegeben.</translation>
    </message>
    <message>
        <source>%1 is not the URL of a local file.</source>
        <translation>%1 ist nicht die URL einer lokalen Datei.</translation>
    </message>
</context>
<context>
    <name>FileError</name>
    <message>
        <source>there is no such file</source>
        <translation>diese Datei gibt es nicht</translation>
    </message>
    <message>
        <source>you are not allowed to read it</source>
        <translation>Sie dürfen sie nicht lesen</translation>
    </message>
    <message>
        <source>it is a folder, not a file</source>
        <translation>das ist ein Ordner, keine Datei</translation>
    </message>
    <message>
        <source>it is not a regular file (a device, a FIFO or a socket)</source>
        <translation>das ist keine gewöhnliche Datei (ein Gerät, eine FIFO oder ein Socket)</translation>
    </message>
    <message>
        <source>it is larger than %1, the most text the text box takes</source>
        <translation>sie ist größer als %1, der meiste Text, den das Textfeld aufnimmt</translation>
    </message>
    <message>
        <source>Cannot open &quot;%1&quot;: %2.</source>
        <translation>„%1“ lässt sich nicht öffnen: %2.</translation>
    </message>
    <message>
        <source>it changed while it was read; open it again once it is written</source>
        <translation>sie hat sich geändert, während sie gelesen wurde; öffnen Sie sie erneut, sobald sie fertig geschrieben ist</translation>
    </message>
    <message>
        <source>it is a PNG image that cannot be read</source>
        <translation>es ist ein PNG-Bild, das sich nicht lesen lässt</translation>
    </message>
    <message>
        <source>it is a PBM, PGM or PPM image that cannot be read</source>
        <translation>es ist ein PBM-, PGM- oder PPM-Bild, das sich nicht lesen lässt</translation>
    </message>
    <message>
        <source>it is an XPM image, not an XBM image</source>
        <translation>es ist ein XPM-Bild, kein XBM-Bild</translation>
    </message>
    <message>
        <source>it is a GIF image, not an XBM image</source>
        <translation>es ist ein GIF-Bild, kein XBM-Bild</translation>
    </message>
    <message>
        <source>it is a JPEG image, not an XBM image</source>
        <translation>es ist ein JPEG-Bild, kein XBM-Bild</translation>
    </message>
    <message>
        <source>it is a PDF document, not an XBM image</source>
        <translation>es ist ein PDF-Dokument, kein XBM-Bild</translation>
    </message>
    <message>
        <source>it is a ZIP archive, not an XBM image</source>
        <translation>es ist ein ZIP-Archiv, kein XBM-Bild</translation>
    </message>
    <message>
        <source>it is a gzip-compressed file, not an XBM image</source>
        <translation>es ist eine mit gzip komprimierte Datei, kein XBM-Bild</translation>
    </message>
    <message>
        <source>it is a program or library, not an XBM image</source>
        <translation>es ist ein Programm oder eine Bibliothek, kein XBM-Bild</translation>
    </message>
    <message>
        <source>it holds binary data, not the text of an XBM image</source>
        <translation>sie enthält Binärdaten, nicht den Text eines XBM-Bildes</translation>
    </message>
    <message>
        <source>it is a text, but not an XBM image: no line &quot;#define NAME_width N&quot; begins it</source>
        <translation>es ist ein Text, aber kein XBM-Bild: keine Zeile &quot;#define NAME_width N&quot; beginnt ihn</translation>
    </message>
</context>
<context>
    <name>NameKeepingDialog</name>
    <message>
        <source>Several files in &quot;%1&quot; are shown as &quot;%2&quot;: their names are not UTF-8. Rename them so that they differ, then choose again.</source>
        <translation>Mehrere Dateien in &quot;%1&quot; werden als &quot;%2&quot; angezeigt: ihre Namen sind kein UTF-8. Benennen Sie sie so um, dass sie sich unterscheiden, und wählen Sie dann erneut.</translation>
    </message>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 ist bereits vorhanden.
Möchten Sie die Datei ersetzen?</translation>
    </message>
</context>
<context>
    <name>PictureExport</name>
    <message>
        <source>the name must end in .png or .pbm</source>
        <translation>der Name muss auf .png oder .pbm enden</translation>
    </message>
    <message>
        <source>nothing is painted</source>
        <translation>es ist nichts gezeichnet</translation>
    </message>
    <message>
        <source>it is the file being read</source>
        <translation>es ist die Datei, die gelesen wird</translation>
    </message>
    <message>
        <source>it is a folder or a device, not a file</source>
        <translation>es ist ein Ordner oder ein Gerät, keine Datei</translation>
    </message>
    <message>
        <source>it is read-only</source>
        <translation>sie ist schreibgeschützt</translation>
    </message>
</context>
<context>
    <name>SysInfoMessageDialog</name>
    <message>
        <source>System Information Is Unavailable At This Time</source>
        <translation>Systeminformationen sind zurzeit nicht verfügbar</translation>
    </message>
</context>
<context>
    <name>XbmTextBox</name>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Rückgängig</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>Wieder&amp;herstellen</translation>
    </message>
    <message>
        <source>Cu&amp;t</source>
        <translation>&amp;Ausschneiden</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>Einf&amp;ügen</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Alles auswählen</translation>
    </message>
</context>
<context>
    <name>frmAbout</name>
    <message>
        <source>This program displays XBM image files based on the xbm file you paste into the textbox. You can use this program to see if a XBM image will print properly in Brellor. </source>
        <translation>Dieses Programm zeigt XBM-Bilder anhand der XBM-Datei, die Sie in das Textfeld einfügen. Damit sehen Sie, ob ein XBM-Bild in Brellor richtig gedruckt wird. </translation>
    </message>
    <message>
        <source>Copyright (C) 2026 the Quiventa developers. All rights reserved.</source>
        <translation>Copyright (C) 2026
die Quiventa-Entwickler.
Alle Rechte vorbehalten.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>&amp;System Info...</source>
        <translation>&amp;Systeminfo...</translation>
    </message>
    <message>
        <source>About %1</source>
        <extracomment>%1 is the program&apos;s name</extracomment>
        <translation>Über %1</translation>
    </message>
    <message>
        <source>Version %1.%2.%3</source>
        <translation>Version %1.%2.%3</translation>
    </message>
    <message>
        <source>Picture</source>
        <translation>Bild</translation>
    </message>
    <message>
        <source>A printer printing a sheet with a black and white bitmap of a smiling face</source>
        <translation>Ein Drucker druckt ein Blatt mit einem schwarz-weißen Bitmap eines lächelnden Gesichts</translation>
    </message>
</context>
<context>
    <name>frmMain</name>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>Clear Textbox</source>
        <translation>Textfeld leeren</translation>
    </message>
    <message>
        <source>Draw Image</source>
        <translation>Bild zeichnen</translation>
    </message>
    <message>
        <source>Paste XBM file here:</source>
        <translation>XBM-Datei hier einfügen:</translation>
    </message>
    <message>
        <source>Missing XBM File</source>
        <translation>XBM-Datei fehlt</translation>
    </message>
    <message>
        <source>Please paste the XBM file into textbox!</source>
        <translation>Bitte fügen Sie die XBM-Datei in das Textfeld ein!</translation>
    </message>
    <message>
        <source>Picture area</source>
        <translation>Bildfläche</translation>
    </message>
    <message>
        <source>No image drawn yet. Paste XBM text below and press Draw Image.</source>
        <translation>Noch kein Bild gezeichnet. Fügen Sie unten XBM-Text ein und drücken Sie „Bild zeichnen“.</translation>
    </message>
    <message>
        <source>%1 x %2 pixels</source>
        <extracomment>The size of the image last drawn: width x rows</extracomment>
        <translation>%1 × %2 Pixel</translation>
    </message>
    <message>
        <source>&amp;Open...</source>
        <translation>Ö&amp;ffnen...</translation>
    </message>
    <message>
        <source>&amp;Save Image As...</source>
        <translation>Bild &amp;speichern unter...</translation>
    </message>
    <message>
        <source>&amp;Copy Image</source>
        <translation>Bild &amp;kopieren</translation>
    </message>
    <message>
        <source>C&amp;heck...</source>
        <translation>&amp;Prüfen...</translation>
    </message>
    <message>
        <source>Cannot Open File</source>
        <translation>Datei lässt sich nicht öffnen</translation>
    </message>
    <message>
        <source>Open XBM Image</source>
        <translation>XBM-Bild öffnen</translation>
    </message>
    <message>
        <source>XBM images (*.xbm *.bm)</source>
        <translation>XBM-Bilder (*.xbm *.bm)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Save Image As</source>
        <translation>Bild speichern unter</translation>
    </message>
    <message>
        <source>PNG images (*.png)</source>
        <translation>PNG-Bilder (*.png)</translation>
    </message>
    <message>
        <source>PBM images (*.pbm)</source>
        <translation>PBM-Bilder (*.pbm)</translation>
    </message>
    <message>
        <source>Cannot Save Image</source>
        <translation>Bild lässt sich nicht speichern</translation>
    </message>
    <message>
        <source>Cannot save &quot;%1&quot;: %2.</source>
        <translation>„%1“ lässt sich nicht speichern: %2.</translation>
    </message>
    <message>
        <source>Cannot Copy Image</source>
        <translation>Bild lässt sich nicht kopieren</translation>
    </message>
    <message>
        <source>The picture is too large to copy.</source>
        <translation>Das Bild ist zu groß zum Kopieren.</translation>
    </message>
    <message>
        <source>Check of %1</source>
        <translation>Prüfung von %1</translation>
    </message>
    <message>
        <source>Opening %1...</source>
        <translation>%1 wird geöffnet...</translation>
    </message>
    <message>
        <source>Saving %1...</source>
        <translation>%1 wird gespeichert...</translation>
    </message>
    <message>
        <source>Checking %1...</source>
        <translation>%1 wird geprüft...</translation>
    </message>
    <message>
        <source>&amp;Fix Text</source>
        <translation>Text &amp;reparieren</translation>
    </message>
    <message>
        <source>Cannot open &quot;%1&quot;: %2.</source>
        <translation>„%1“ lässt sich nicht öffnen: %2.</translation>
    </message>
    <message>
        <source>Pictures (*.png *.pbm *.pgm *.ppm *.pnm)</source>
        <translation>Bilder (*.png *.pbm *.pgm *.ppm *.pnm)</translation>
    </message>
    <message>
        <source>Cannot Fix Text</source>
        <translation>Text kann nicht repariert werden</translation>
    </message>
    <message>
        <source>The text cannot be fixed: %1</source>
        <translation>Der Text kann nicht repariert werden: %1</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is the picture you opened: saving here would replace it with its two-colour rendering. Choose another name.</source>
        <translation>„%1“ ist das Bild, das Sie geöffnet haben: Speichern an dieser Stelle würde es durch seine zweifarbige Darstellung ersetzen. Wählen Sie einen anderen Namen.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is the XBM file you opened: saving here would replace its text with a picture. Choose another name.</source>
        <translation>„%1“ ist die XBM-Datei, die Sie geöffnet haben: Speichern an dieser Stelle würde ihren Text durch ein Bild ersetzen. Wählen Sie einen anderen Namen.</translation>
    </message>
    <message>
        <source>Context Menu</source>
        <translation>Kontextmenü</translation>
    </message>
    <message>
        <source>Fixing the text...</source>
        <translation>Text wird repariert...</translation>
    </message>
</context>
</TS>
