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
    <name>CheckMessage</name>
    <message>
        <source>line 1 holds no number: the width is read as 0, every digit a row of its own</source>
        <translation>Zeile 1 enthält keine Zahl: Die Breite wird als 0 gelesen, jede Ziffer ist eine eigene Reihe</translation>
    </message>
    <message>
        <source>the width is read from line 1&apos;s last number, {0}, but the declared width is {1}</source>
        <translation>die Breite wird aus der letzten Zahl von Zeile 1 gelesen, {0}, aber die deklarierte Breite ist {1}</translation>
    </message>
    <message>
        <source>the text has {0} {0:line|lines}: the data is read from line {1} on, so nothing is decoded</source>
        <translation>der Text hat {0} {0:Zeile|Zeilen}: Die Daten werden ab Zeile {1} gelesen, also wird nichts decodiert</translation>
    </message>
    <message>
        <source>data on line {0} is skipped: the data is read from line {1} on</source>
        <translation>Daten in Zeile {0} werden übersprungen: Die Daten werden ab Zeile {1} gelesen</translation>
    </message>
    <message>
        <source>line {0}, {1}, is read as data: the data is read from line {2} on, and the first entry then starts with it</source>
        <translation>Zeile {0}, {1}, wird als Daten gelesen: Die Daten werden ab Zeile {2} gelesen, und der erste Eintrag beginnt dann mit ihr</translation>
    </message>
    <message>
        <source>no comma at the end of the line: the entry {0} runs into the next line&apos;s first and is read from {1} alone</source>
        <translation>kein Komma am Zeilenende: Der Eintrag {0} geht in den ersten der nächsten Zeile über und wird allein aus {1} gelesen</translation>
    </message>
    <message>
        <source>the prefix 0X (capital X) is not removed: the entry {0} is read from {1}</source>
        <translation>das Präfix 0X (großes X) wird nicht entfernt: Der Eintrag {0} wird aus {1} gelesen</translation>
    </message>
    <message>
        <source>a tab stays in the entry {0}: it is read from {1}</source>
        <translation>ein Tabulator bleibt im Eintrag {0}: Er wird aus {1} gelesen</translation>
    </message>
    <message>
        <source>the entry {0} gives nothing: neither its first nor its last character is a hexadecimal digit</source>
        <translation>der Eintrag {0} ergibt nichts: Weder sein erstes noch sein letztes Zeichen ist eine Hexadezimalziffer</translation>
    </message>
    <message>
        <source>a blank between digits: the rules read the entry {0} as one, from {1}, a standard reader as {2} values</source>
        <translation>ein Leerzeichen zwischen Ziffern: Die Regeln lesen den Eintrag {0} als einen, aus {1}, ein Standardleser als {2} Werte</translation>
    </message>
    <message>
        <source>the entry {0} has one character: it is read as that digit twice</source>
        <translation>der Eintrag {0} hat ein Zeichen: Er wird als diese Ziffer zweimal gelesen</translation>
    </message>
    <message>
        <source>only the first and last characters of the entry {0} count: it is read as {1}</source>
        <translation>nur das erste und das letzte Zeichen des Eintrags {0} zählen: Er wird als {1} gelesen</translation>
    </message>
    <message>
        <source>{0} {0:byte fills|bytes fill} {1} {1:row|rows} of {2} {2:byte|bytes}, but the declared height is {3}</source>
        <translation>{0} {0:Byte füllt|Bytes füllen} {1} {1:Reihe|Reihen} zu {2} {2:Byte|Bytes}, aber die deklarierte Höhe ist {3}</translation>
    </message>
    <message>
        <source>{0} {0:byte fills|bytes fill} {1} {1:row|rows} of {2} {2:byte|bytes} and part of one more, but the declared height is {3}</source>
        <translation>{0} {0:Byte füllt|Bytes füllen} {1} {1:Reihe|Reihen} zu {2} {2:Byte|Bytes} und einen Teil einer weiteren, aber die deklarierte Höhe ist {3}</translation>
    </message>
    <message>
        <source>black padding bits beyond the width {0} are printed: {1}, the first at pixel ({2}, {3}), from this entry</source>
        <translation>schwarze Füllbits jenseits der Breite {0} werden gedruckt: {1}, das erste bei Pixel ({2}, {3}), aus diesem Eintrag</translation>
    </message>
    <message>
        <source>pixels inside the declared {0} differ from the standard reader&apos;s: {1}, the first at ({2}, {3}), from this entry</source>
        <translation>Pixel innerhalb der deklarierten Größe {0} weichen von denen des Standardlesers ab: {1}, das erste bei ({2}, {3}), aus diesem Eintrag</translation>
    </message>
    <message>
        <source>pixels inside the declared {0} are not painted: {1}</source>
        <translation>Pixel innerhalb der deklarierten Größe {0} werden nicht gemalt: {1}</translation>
    </message>
    <message>
        <source>black pixels are painted outside the declared {0}: {1}, the first at ({2}, {3})</source>
        <translation>schwarze Pixel werden außerhalb der deklarierten Größe {0} gemalt: {1}, das erste bei ({2}, {3})</translation>
    </message>
    <message>
        <source>the printing product prints nothing</source>
        <translation>das Druckprodukt druckt nichts</translation>
    </message>
    <message>
        <source>a standard reader reads no entry after its last value; the rules read these as more rows</source>
        <translation>ein Standardleser liest keinen Eintrag nach seinem letzten Wert; die Regeln lesen diese als weitere Reihen</translation>
    </message>
    <message>
        <source>the rules read the text after the data&apos;s }; as more entries, to the end of the text</source>
        <translation>die Regeln lesen den Text nach dem }; der Daten als weitere Einträge, bis zum Ende des Textes</translation>
    </message>
    <message>
        <source>the array is declared short: a standard reader reads two bytes from each entry, the rules one</source>
        <translation>das Array ist als short deklariert: Ein Standardleser liest aus jedem Eintrag zwei Bytes, die Regeln eines</translation>
    </message>
    <message>
        <source>... and {0} more like this</source>
        <translation>... und {0} weitere dieser Art</translation>
    </message>
    <message>
        <source>{0}</source>
        <translation>{0}</translation>
    </message>
    <message>
        <source>a byte-order mark stands before line 1, so the standard reader does not take it for a #define: {0}</source>
        <translation>vor Zeile 1 steht eine Byte-Order-Markierung, daher hält der Standardleser sie nicht für ein #define: {0}</translation>
    </message>
    <message>
        <source>the rules read data from line {0} on</source>
        <translation>die Regeln lesen Daten ab Zeile {0}</translation>
    </message>
    <message>
        <source>the array&apos;s brace stands on a line of its own: the rules read data from line {0} on, and the first entry then starts with the brace</source>
        <translation>die geschweifte Klammer des Arrays steht in einer eigenen Zeile: Die Regeln lesen Daten ab Zeile {0}, und der erste Eintrag beginnt dann mit der Klammer</translation>
    </message>
    <message>
        <source>the rules read the width from line 1&apos;s last number, {0}, and data from line {1} on</source>
        <translation>die Regeln lesen die Breite aus der letzten Zahl von Zeile 1, {0}, und Daten ab Zeile {1}</translation>
    </message>
    <message>
        <source>line 1 holds no number, so the rules read the width as 0, every digit a row of its own, and data from line {0} on</source>
        <translation>Zeile 1 enthält keine Zahl, daher lesen die Regeln die Breite als 0, jede Ziffer eine eigene Reihe, und Daten ab Zeile {0}</translation>
    </message>
    <message>
        <source>neither the rules nor a standard reader read data on the line of the array declaration</source>
        <translation>weder die Regeln noch ein Standardleser lesen Daten in der Zeile der Array-Deklaration</translation>
    </message>
    <message>
        <source>no comma at the ends of these lines: each line&apos;s last entry runs into the next line&apos;s first</source>
        <translation>kein Komma am Ende dieser Zeilen: Der letzte Eintrag jeder Zeile geht in den ersten der nächsten über</translation>
    </message>
    <message>
        <source>padding bits beyond the width {0} are black</source>
        <translation>Füllbits jenseits der Breite {0} sind schwarz</translation>
    </message>
    <message>
        <source>the edits above remove them</source>
        <translation>die Änderungen oben beseitigen sie</translation>
    </message>
    <message>
        <source>delete line {0} ({1})</source>
        <translation>Zeile {0} löschen ({1})</translation>
    </message>
    <message>
        <source>delete lines {0}-{1} ({2})</source>
        <translation>Zeilen {0}-{1} löschen ({2})</translation>
    </message>
    <message>
        <source>on line {2}, delete {0} after {1}</source>
        <translation>in Zeile {2} {0} nach {1} löschen</translation>
    </message>
    <message>
        <source>break line {0} after {1}</source>
        <translation>Zeile {0} nach {1} umbrechen</translation>
    </message>
    <message>
        <source>write {0} for {1}</source>
        <translation>{0} statt {1} schreiben</translation>
    </message>
    <message>
        <source>delete {0}</source>
        <translation>{0} löschen</translation>
    </message>
    <message>
        <source>put a comma after {0}</source>
        <translation>nach {0} ein Komma setzen</translation>
    </message>
    <message>
        <source>put a comma at the end of lines {0}-{1}</source>
        <translation>ans Ende der Zeilen {0}-{1} je ein Komma setzen</translation>
    </message>
    <message>
        <source>join lines {0}-{1}</source>
        <translation>Zeilen {0}-{1} zusammenfügen</translation>
    </message>
    <message>
        <source>delete the entries after the last that a standard reader reads</source>
        <translation>die Einträge nach dem letzten löschen, den ein Standardleser liest</translation>
    </message>
    <message>
        <source>declare the array unsigned char and write its bytes as the entries</source>
        <translation>das Array als unsigned char deklarieren und seine Bytes als Einträge schreiben</translation>
    </message>
    <message>
        <source>delete the text from line {0} to the end</source>
        <translation>den Text von Zeile {0} bis zum Ende löschen</translation>
    </message>
    <message>
        <source>write lines 1-{0} anew in the layout the rules read, as --fix does</source>
        <translation>die Zeilen 1-{0} im Aufbau, den die Regeln lesen, neu schreiben, wie es --fix tut</translation>
    </message>
    <message>
        <source>the edits of the findings above do not make the file print as a standard reader shows it</source>
        <translation>mit den Änderungen der Befunde oben wird die Datei nicht so gedruckt, wie ein Standardleser sie zeigt</translation>
    </message>
    <message>
        <source>the edits above make it print as a standard reader shows it</source>
        <translation>mit den Änderungen oben wird sie so gedruckt, wie ein Standardleser sie zeigt</translation>
    </message>
    <message>
        <source>only writing it anew, as the last finding says, makes it print right</source>
        <translation>nur neu geschrieben, wie es der letzte Befund sagt, wird sie richtig gedruckt</translation>
    </message>
    <message>
        <source>no edits can make it print as a standard reader shows it: {0}</source>
        <translation>keine Änderungen können bewirken, dass sie so gedruckt wird, wie ein Standardleser sie zeigt: {0}</translation>
    </message>
    <message>
        <source>the standard reader refuses it, so there is no picture to keep</source>
        <translation>der Standardleser lehnt sie ab, es gibt also kein Bild, das zu erhalten wäre</translation>
    </message>
    <message>
        <source>its picture of {0} x {1} pixels is beyond the reach of the printing product&apos;s pen (at most {2} x {3})</source>
        <translation>ihr Bild von {0} x {1} Pixeln liegt außerhalb der Reichweite des Stifts des Druckprodukts (höchstens {2} x {3})</translation>
    </message>
    <message>
        <source>the differences in reading above change no pixel</source>
        <translation>die Unterschiede im Lesen oben ändern kein Pixel</translation>
    </message>
    <message>
        <source>{0}: there is no picture to keep</source>
        <translation>{0}: Es gibt kein Bild, das zu erhalten wäre</translation>
    </message>
    <message>
        <source>the hot spot ({0}, {1}) is dropped with its lines: they would push the data off line 4, where the printing product reads it from</source>
        <translation>der Hotspot ({0}, {1}) entfällt mit seinen Zeilen: Sie würden die Daten aus Zeile 4 schieben, ab der das Druckprodukt sie liest</translation>
    </message>
    <message>
        <source>the picture of {0} x {1} pixels is beyond the reach of the printing product&apos;s pen (at most {2} x {3})</source>
        <translation>das Bild von {0} x {1} Pixeln liegt außerhalb der Reichweite des Stifts des Druckprodukts (höchstens {2} x {3})</translation>
    </message>
    <message>
        <source>the picture has no pixels</source>
        <translation>das Bild hat keine Pixel</translation>
    </message>
    <message>
        <source>the fixed text does not pass its own check (a fault of this program, please report it): {0}</source>
        <translation>der berichtigte Text besteht seine eigene Prüfung nicht (ein Fehler dieses Programms, bitte melden Sie ihn): {0}</translation>
    </message>
    <message>
        <source>prints as a standard XBM reader shows it</source>
        <translation>wird so gedruckt, wie ein Standard-XBM-Leser sie zeigt</translation>
    </message>
    <message>
        <source>prints differently from what a standard XBM reader shows</source>
        <translation>wird anders gedruckt, als ein Standard-XBM-Leser sie zeigt</translation>
    </message>
    <message>
        <source>cannot be read</source>
        <translation>kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>a blank line</source>
        <translation>eine Leerzeile</translation>
    </message>
    <message>
        <source>blank lines</source>
        <translation>Leerzeilen</translation>
    </message>
    <message>
        <source>a hot-spot #define</source>
        <translation>ein #define des Hotspots</translation>
    </message>
    <message>
        <source>hot-spot #defines</source>
        <translation>#defines des Hotspots</translation>
    </message>
    <message>
        <source>a #define</source>
        <translation>ein #define</translation>
    </message>
    <message>
        <source>#defines</source>
        <translation>#defines</translation>
    </message>
    <message>
        <source>a comment</source>
        <translation>ein Kommentar</translation>
    </message>
    <message>
        <source>comments</source>
        <translation>Kommentare</translation>
    </message>
    <message>
        <source>the array declaration</source>
        <translation>die Array-Deklaration</translation>
    </message>
    <message>
        <source>array declarations</source>
        <translation>Array-Deklarationen</translation>
    </message>
    <message>
        <source>a line</source>
        <translation>eine Zeile</translation>
    </message>
    <message>
        <source>lines</source>
        <translation>Zeilen</translation>
    </message>
    <message>
        <source>{0} and {1}</source>
        <translation>{0} und {1}</translation>
    </message>
    <message>
        <source>{0}, {1}</source>
        <translation>{0}, {1}</translation>
    </message>
    <message>
        <source>the width</source>
        <translation>der Breite</translation>
    </message>
    <message>
        <source>declared width x height: {0} x {1}</source>
        <translation>deklarierte Breite x Höhe: {0} x {1}</translation>
    </message>
    <message>
        <source>not declared</source>
        <translation>nicht deklariert</translation>
    </message>
    <message>
        <source>width the rules read (line 1&apos;s last number): {0}</source>
        <translation>Breite nach den Regeln (letzte Zahl von Zeile 1): {0}</translation>
    </message>
    <message>
        <source>bytes decoded: {0}, filling {1} {1:row|rows}</source>
        <translation>decodierte Bytes: {0}, sie füllen {1} {1:Reihe|Reihen}</translation>
    </message>
    <message>
        <source>bytes decoded: {0}, filling {1} {1:row|rows} and part of one more</source>
        <translation>decodierte Bytes: {0}, sie füllen {1} {1:Reihe|Reihen} und einen Teil einer weiteren</translation>
    </message>
    <message>
        <source>printed picture: {0} x {1}</source>
        <translation>gedrucktes Bild: {0} x {1}</translation>
    </message>
    <message>
        <source>standard reader: {0} x {1}</source>
        <translation>Standardleser: {0} x {1}</translation>
    </message>
    <message>
        <source>standard reader: {0} x {1}, hot spot ({2}, {3})</source>
        <translation>Standardleser: {0} x {1}, Hotspot ({2}, {3})</translation>
    </message>
    <message>
        <source>standard reader: refuses the file</source>
        <translation>Standardleser: lehnt die Datei ab</translation>
    </message>
    <message>
        <source>verdict: {0}</source>
        <translation>Urteil: {0}</translation>
    </message>
    <message>
        <source>verdict: {0} ({1})</source>
        <translation>Urteil: {0} ({1})</translation>
    </message>
    <message>
        <source>the standard XBM reader refuses a line of {0} characters or more before the data</source>
        <translation>der Standard-XBM-Leser lehnt vor den Daten eine Zeile mit {0} oder mehr Zeichen ab</translation>
    </message>
    <message>
        <source>the standard XBM reader expects &apos;#define NAME_{0} N&apos; (N above 0) before the array declaration on this line</source>
        <translation>der Standard-XBM-Leser erwartet &apos;#define NAME_{0} N&apos; (N über 0) vor der Array-Deklaration in dieser Zeile</translation>
    </message>
    <message>
        <source>the standard XBM reader ends lines at line feeds only: for it the text is one line, with no array declaration after its #define</source>
        <translation>der Standard-XBM-Leser beendet Zeilen nur an Zeilenvorschüben: Für ihn ist der Text eine Zeile, ohne Array-Deklaration nach ihrem #define</translation>
    </message>
    <message>
        <source>the standard XBM reader expects the array declaration &apos;static char NAME_bits[] = {&apos; after the #define lines</source>
        <translation>der Standard-XBM-Leser erwartet die Array-Deklaration &apos;static char NAME_bits[] = {&apos; nach den #define-Zeilen</translation>
    </message>
    <message>
        <source>the standard XBM reader expects &apos;#define NAME_width N&apos;, &apos;#define NAME_height N&apos; and &apos;static char NAME_bits[] = {&apos;</source>
        <translation>der Standard-XBM-Leser erwartet &apos;#define NAME_width N&apos;, &apos;#define NAME_height N&apos; und &apos;static char NAME_bits[] = {&apos;</translation>
    </message>
    <message>
        <source>the standard XBM reader expects {0} {0:value|values} for {1} x {2}, but the data ends after {3}</source>
        <translation>der Standard-XBM-Leser erwartet {0} {0:Wert|Werte} für {1} x {2}, aber die Daten enden nach {3}</translation>
    </message>
    <message>
        <source>the standard XBM reader refuses a value whose hexadecimal digits make a negative number in 32 bits</source>
        <translation>der Standard-XBM-Leser lehnt einen Wert ab, dessen Hexadezimalziffern in 32 Bit eine negative Zahl ergeben</translation>
    </message>
    <message>
        <source>the standard XBM reader would need {0} bytes for the declared size, more than the text holds</source>
        <translation>der Standard-XBM-Leser bräuchte für die deklarierte Größe {0} Bytes, mehr als der Text enthält</translation>
    </message>
    <message>
        <source>the standard XBM reader reports a size of {0} x {1} that the text cannot hold</source>
        <translation>der Standard-XBM-Leser meldet eine Größe von {0} x {1}, die der Text nicht fassen kann</translation>
    </message>
    <message>
        <source>the standard XBM reader could not open the text</source>
        <translation>der Standard-XBM-Leser konnte den Text nicht öffnen</translation>
    </message>
    <message>
        <source>the standard XBM reader refuses the text: it is not a valid XBM file</source>
        <translation>der Standard-XBM-Leser lehnt den Text ab: Er ist keine gültige XBM-Datei</translation>
    </message>
    <message>
        <source>the standard XBM reader ran out of memory</source>
        <translation>dem Standard-XBM-Leser ging der Speicher aus</translation>
    </message>
    <message>
        <source>the standard XBM reader refuses the text</source>
        <translation>der Standard-XBM-Leser lehnt den Text ab</translation>
    </message>
    <message>
        <source>the standard XBM reader (libX11) cannot be loaded: {0}</source>
        <translation>der Standard-XBM-Leser (libX11) kann nicht geladen werden: {0}</translation>
    </message>
    <message>
        <source>the standard XBM reader (libX11) lacks XReadBitmapFileData</source>
        <translation>dem Standard-XBM-Leser (libX11) fehlt XReadBitmapFileData</translation>
    </message>
    <message>
        <source>cannot hand the text to the standard XBM reader: {0}</source>
        <translation>der Text kann dem Standard-XBM-Leser nicht übergeben werden: {0}</translation>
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
    <name>CheckWording</name>
    <message>
        <source>warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>note</source>
        <translation>Hinweis</translation>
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
