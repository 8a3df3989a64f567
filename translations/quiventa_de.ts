<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>SysInfoMessageDialog</name>
    <message>
        <source>System Information Is Unavailable At This Time</source>
        <translation>Systeminformationen sind zurzeit nicht verfügbar</translation>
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
</context>
</TS>
