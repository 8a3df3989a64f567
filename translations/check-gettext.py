#!/usr/bin/env python3
"""Tells whether quiventa-check's catalogues translate every message of the
core's table: xgettext reads the texts that QUIVENTA_NOOP marks, and each
translations/quiventa-check_LANG.po must give every one a translation, the
same as the window's catalogue quiventa_LANG.ts gives it (context
CheckMessage), so that the window and the command line say the same.
Usage: check-gettext.py XGETTEXT SOURCE_DIR"""
import glob
import os
import subprocess
import sys
import xml.etree.ElementTree as ET

xgettext, source = sys.argv[1], sys.argv[2]
sources = [os.path.join(source, "core/check/checkmessages.cpp"),
           os.path.join(source, "core/xlib/refusalwords.cpp")]


def entries(po_text):
    """The msgid -> (msgstr, fuzzy) of a catalogue's text."""
    out, msgid, msgstr, field, fuzzy = {}, None, None, None, False

    def close():
        if msgid:
            out[msgid] = (msgstr or "", fuzzy)

    for line in po_text.splitlines() + [""]:
        if line.startswith("#,"):
            fuzzy = "fuzzy" in line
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
            msgid, msgstr, field, fuzzy = None, None, None, False
    return out


pot = subprocess.run([xgettext, "--keyword=QUIVENTA_NOOP:2", "--from-code=UTF-8", "--omit-header",
                      "--no-location", "-o", "-"] + sources,
                     check=True, capture_output=True, text=True).stdout
wanted = list(entries(pot))
if len(wanted) < 50:
    sys.exit(f"FAIL: xgettext found only {len(wanted)} messages in {sources}")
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
        elif window.get(msgid) != msgstr:
            print(f'FAIL: {os.path.basename(po)} and {os.path.basename(ts)} translate "{msgid}" '
                  f'differently:\n  "{msgstr}"\n  "{window.get(msgid)}"')
            failed = True
if failed:
    print("Translate the new messages in both catalogues (see translations/README.md).")
    sys.exit(1)
print(f"every catalogue translates all {len(wanted)} messages")
