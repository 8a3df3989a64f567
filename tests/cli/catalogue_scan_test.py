#!/usr/bin/env python3
"""The catalogue check (translations/check-gettext.py) sees every text that
quiventa-check says: on a copy of the sources it passes as they are, and
fails, naming the text, once a text without a German translation is added
where the program says it - cliText in cli/, a file error's reason marked
QUIVENTA_NOOP in core/, a message of the check's table - or when a
translation of the check's table differs from the window's.
Usage: catalogue_scan_test.py XGETTEXT SOURCE_DIR"""
import os
import shutil
import subprocess
import sys
import tempfile

xgettext, source = sys.argv[1], sys.argv[2]


def check(tree):
    run = subprocess.run([sys.executable, os.path.join(tree, "translations/check-gettext.py"),
                          xgettext, tree], capture_output=True, text=True)
    return run.returncode, run.stdout + run.stderr


def append(path, text):
    with open(path, "a", encoding="utf-8") as f:
        f.write(text)


failed = False
with tempfile.TemporaryDirectory() as work:
    tree = os.path.join(work, "tree")
    for folder in ("core", "cli", "translations"):
        shutil.copytree(os.path.join(source, folder), os.path.join(tree, folder))
    status, output = check(tree)
    if status != 0:
        sys.exit(f"FAIL: the sources as they are do not pass:\n{output}")

    cases = [
        ("a text of the command line", "cli/fixcommand.cpp",
         '\nvoid added() { quiventa::cliText("a note that no catalogue holds yet"); }\n',
         "a note that no catalogue holds yet"),
        ("a file error's reason", "core/text/textfile.cpp",
         '\nconst char *added = QUIVENTA_NOOP("FileMessage", "a reason that no catalogue holds");\n',
         "a reason that no catalogue holds"),
        ("a message of the check's table", "core/check/checkmessages.cpp",
         '\nconst char *added = QUIVENTA_NOOP("CheckMessage", "a finding no catalogue holds");\n',
         "a finding no catalogue holds"),
    ]
    for what, path, code, text in cases:
        target = os.path.join(tree, path)
        shutil.copy(target, target + ".kept")
        append(target, code)
        status, output = check(tree)
        if status == 0 or f'"{text}"' not in output:
            print(f"FAIL: {what} without a translation is not named (status {status}):\n{output}")
            failed = True
        shutil.move(target + ".kept", target)

    # A message of the check's table translated otherwise than the window does.
    po = os.path.join(tree, "translations/quiventa-check_de.po")
    with open(po, encoding="utf-8") as f:
        catalogue = f.read()
    changed = catalogue.replace('msgstr "Urteil: {0}"', 'msgstr "Ergebnis: {0}"')
    if changed == catalogue:
        sys.exit("FAIL: the German catalogue has no 'Urteil: {0}' to change")
    with open(po, "w", encoding="utf-8") as f:
        f.write(changed)
    status, output = check(tree)
    if status == 0 or '"verdict: {0}"' not in output:
        print(f"FAIL: a translation unlike the window's is not named (status {status}):\n{output}")
        failed = True

if failed:
    sys.exit(1)
print("the catalogue check names each text added without a translation")
