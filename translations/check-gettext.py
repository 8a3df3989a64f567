#!/usr/bin/env python3
"""Tells whether quiventa-check's catalogues translate every text the program
says: xgettext reads, in core/ and cli/, the texts that QUIVENTA_NOOP marks
(the check's message table, context CheckMessage, and the reasons of file
errors, context FileMessage) and those that cli/ hands to cliText (its help,
its command-line errors, the notes of --fix). Each
translations/quiventa-check_LANG.po must give every one a translation; a
message of the check's table must be translated as the window's catalogue
quiventa_LANG.ts translates it, so that the window and the command line say
the same.
Usage: check-gettext.py XGETTEXT SOURCE_DIR"""
import glob
import os
import subprocess
import sys
import xml.etree.ElementTree as ET

xgettext, source = sys.argv[1], sys.argv[2]
sources = sorted(path for folder in ("core", "cli")
                 for pattern in ("*.cpp", "*.h")
                 for path in glob.glob(os.path.join(source, folder, "**", pattern), recursive=True))


def entries(po_text, with_context=False):
    """The msgid -> (msgstr, fuzzy) of a catalogue's text; with_context, the
    (msgctxt, msgid) -> (msgstr, fuzzy)."""
    out, msgid, msgstr, field, fuzzy, context = {}, None, None, None, False, None

    def close():
        if msgid:
            out[(context, msgid) if with_context else msgid] = (msgstr or "", fuzzy)

    for line in po_text.splitlines() + [""]:
        if line.startswith("#,"):
            fuzzy = "fuzzy" in line
        elif line.startswith("msgctxt "):
            context = eval(line[8:])
        elif line.startswith("msgid "):
            close()
            msgid, msgstr, field = eval(line[6:]), None, "id"
        elif line.startswith("msgstr "):
            msgstr, field = eval(line[7:]), "str"
        elif line.startswith('"'):
            if field == "id":
                msgid += eval(line)
            elif field == "str":
                msgstr += eval(line)
        elif not line.strip():
            close()
            msgid, msgstr, field, fuzzy, context = None, None, None, False, None
    return out


# The contexts tell the check's messages from the rest; the catalogues
# themselves have none, as the program looks every text up by itself.
pot = subprocess.run([xgettext, "--keyword=QUIVENTA_NOOP:1c,2", "--keyword=cliText:1",
                      "--from-code=UTF-8", "--omit-header", "--no-location", "-o", "-"] + sources,
                     check=True, capture_output=True, text=True).stdout
found = entries(pot, with_context=True)
shared = {msgid for context, msgid in found if context == "CheckMessage"}
wanted = sorted({msgid for _, msgid in found})
own = len(wanted) - len(shared)
if len(shared) < 50 or own < 50:
    sys.exit(f"FAIL: xgettext found only {len(shared)} messages of the check and {own} "
             f"other texts in core/ and cli/")
failed = False
catalogues = sorted(glob.glob(os.path.join(source, "translations/quiventa-check_*.po")))
if not catalogues:
    sys.exit("FAIL: no translations/quiventa-check_*.po")
for po in catalogues:
    lang = os.path.basename(po)[len("quiventa-check_"):-len(".po")]
    with open(po, encoding="utf-8") as f:
        have = entries(f.read())
    window = {}
    ts = os.path.join(source, f"translations/quiventa_{lang}.ts")
    for context in ET.parse(ts).getroot().iter("context"):
        if context.findtext("name") == "CheckMessage":
            for m in context.iter("message"):
                window[m.findtext("source")] = m.findtext("translation") or ""
    for msgid in wanted:
        msgstr, fuzzy = have.get(msgid, ("", False))
        if not msgstr.strip() or fuzzy:
            print(f'FAIL: {os.path.basename(po)} has no translation for "{msgid}"')
            failed = True
        elif msgid in shared and window.get(msgid) != msgstr:
            print(f'FAIL: {os.path.basename(po)} and {os.path.basename(ts)} translate "{msgid}" '
                  f'differently:\n  "{msgstr}"\n  "{window.get(msgid)}"')
            failed = True
if failed:
    print("Translate the new messages in both catalogues (see translations/README.md).")
    sys.exit(1)
print(f"every catalogue translates all {len(wanted)} texts ({len(shared)} of the check's table)")
