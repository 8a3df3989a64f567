#!/usr/bin/env python3
"""quiventa-check --lsp in real editors: Neovim's built-in client and
Emacs' eglot, each driven headless on a copy of every X11 bitmap
(/usr/include/X11/bitmaps), every file of tests/cli/files and a few
crafted files (characters of two to four bytes before a finding; CR LF).

For each file and editor (Neovim in both encodings, eglot in UTF-16):
- the diagnostics the editor holds stand on the findings' lines and byte
  columns of `quiventa-check --format json` (and carry their kinds);
- the file the editor saves after applying the fix-all action is the
  file with every edit of that report made;
- where the report promises that its edits make the file print right
  (its verdict is already "same", or its pixel findings say the edits
  remove them), quiventa-check finds the saved file the same as the
  standard reader shows it.

Usage: lsp_editors_test.py QUIVENTA-CHECK FILES-FOLDER
Exit 77 when an editor or the bitmaps are missing.
"""
import concurrent.futures
import json
import os
import shutil
import subprocess
import sys
import tempfile

# Files whose report promises a right print that today's check does not
# keep: the saved file still prints differently. Each name is the file's
# and the editors' ("nvim-utf-8", "nvim-utf-16", "eglot"), all editors
# when none. Empty this when the check keeps its promise.
EXPECTED_FAILURES = {
}

HEAD = b"#define t_width 8\n#define t_height 2\nstatic char t_bits[] = {\n"
CRAFTED = {
    # A comment of characters of two, three and four bytes (one, one and
    # two UTF-16 units) before the entry that has a finding.
    "multibyte-before.xbm": HEAD + " 0x00, /* é€😀 */ 0X01};\n".encode(),
    "multibyte-line-before.xbm": b"/* \xc3\xa9\xf0\x9f\x98\x80 */\n" + HEAD
    + b" 0x00, 0X1};\n",
    "crlf-capital-x.xbm": HEAD.replace(b"\n", b"\r\n") + b" 0x00,\r\n 0X01};\r\n",
}


def report(check, path):
    out = subprocess.run([check, "--format", "json", path], capture_output=True, timeout=120)
    if out.returncode not in (0, 1):
        return None
    return json.loads(out.stdout)


def promised(r):
    if r["verdict"] == "same":
        return True
    return r["standardReader"]["ok"] and any(
        f["message"].endswith("the edits above remove them") for f in r["findings"])


def with_edits(data, r):
    edits = sorted((e["offset"], e["length"], e["text"].encode())
                   for f in r["findings"] for e in f["edits"])
    out, at = b"", 0
    for offset, length, text in edits:
        out += data[at:offset] + text
        at = offset + length
    return out + data[at:]


def expected_places(r):
    return sorted((f["line"], f["column"], f["kind"]) for f in r["findings"] if f["line"] > 0)


def end_place(data):
    """The line and column (from 1) of the end of `data`."""
    text = data.replace(b"\r\n", b"\n").replace(b"\r", b"\n")
    return text.count(b"\n") + 1, len(text) - (text.rfind(b"\n") + 1) + 1


def run_editor(editor, check, path, diagnostics, here):
    env = dict(os.environ, CHECK=check, DIAGNOSTICS=diagnostics, FILE=path,
               HOME=os.path.dirname(diagnostics), XDG_STATE_HOME=os.path.dirname(diagnostics))
    if editor.startswith("nvim"):
        env["ENCODING"] = editor[len("nvim-"):]
        cmd = ["nvim", "--headless", "-u", "NONE", "-i", "NONE", "-n",
               "--cmd", "set fileformats=unix,dos nofixendofline",
               "-c", "luafile " + os.path.join(here, "lsp", "nvim_driver.lua"), path]
    else:
        cmd = ["emacs", "--batch", "-Q", "-l", os.path.join(here, "lsp", "eglot_driver.el")]
    return subprocess.run(cmd, env=env, capture_output=True, timeout=180,
                          stdin=subprocess.DEVNULL)


def main():
    check, files = os.path.abspath(sys.argv[1]), sys.argv[2]
    here = os.path.dirname(os.path.abspath(__file__))
    missing = [tool for tool in ("nvim", "emacs") if shutil.which(tool) is None]
    bitmaps = "/usr/include/X11/bitmaps"
    if missing or not os.path.isdir(bitmaps):
        print("SKIP: missing", ", ".join(missing) or bitmaps,
              "(Debian packages neovim, emacs-nox, elpa-eglot, xbitmaps)")
        return 77
    if subprocess.run(["emacs", "--batch", "-Q", "--eval",
                       "(progn (require 'package) (add-to-list 'package-directory-list "
                       "\"/usr/share/emacs/site-lisp/elpa\") (package-initialize) (require 'eglot))"],
                      capture_output=True).returncode != 0:
        print("SKIP: eglot is missing (Debian package elpa-eglot)")
        return 77
    editors = os.environ.get("QUIVENTA_LSP_EDITORS", "nvim-utf-16,nvim-utf-8,eglot").split(",")

    work = tempfile.mkdtemp()
    sources = {}
    for name in sorted(os.listdir(bitmaps)):
        sources["x11-" + name] = open(os.path.join(bitmaps, name), "rb").read()
    for name in sorted(os.listdir(files)):
        sources[name] = open(os.path.join(files, name), "rb").read()
    sources.update(CRAFTED)

    def one(name, data, r, editor):
        """The faults of one file in one editor, and an unexpected pass."""
        folder = os.path.join(work, editor)
        path = os.path.join(folder, name)
        with open(path, "wb") as f:
            f.write(data)
        diagnostics = os.path.join(folder, name + ".diagnostics")
        ran = run_editor(editor, check, path, diagnostics, here)
        what = f"{name} in {editor}"
        if ran.returncode != 0:
            return [f"{what}: the editor failed ({ran.returncode}): "
                    + ran.stderr.decode(errors="replace")[-600:]], None
        faults = []
        got = []
        for line in open(diagnostics).read().split():
            l, c, kind = line.split(":", 2)
            got.append((int(l), int(c), kind))
        places = expected_places(r)
        if editor == "eglot":
            # Flymake drops a diagnostic of no length at the buffer's end:
            # a finding on the empty line after the last line break (the
            # standard reader's refusal at the end) is not shown there.
            end = end_place(data)
            places = [p for p in places if (p[0], p[1]) != end]
        # Findings about the text as a whole stand at its start.
        got_placed = sorted(g for g in got if (g[0], g[1]) != (1, 1) or (1, 1, g[2]) in places)
        if got_placed != places:
            faults.append(f"{what}: diagnostics {got_placed}, findings {places}")
        saved = open(path, "rb").read()
        if saved != with_edits(data, r):
            return faults + [f"{what}: the saved file is not the file with the report's "
                             "edits made"], None
        if not promised(r):
            return faults, None
        after = report(check, path)
        prints_right = after is not None and after["verdict"] == "same"
        expected = EXPECTED_FAILURES.get(name)
        expected_fail = expected is not None and (not expected or editor in expected)
        if not prints_right and not expected_fail:
            faults.append(f"{what}: the report promised a right print; after the fix-all the "
                          f"verdict is {after and after['verdict']}")
        return faults, what if prints_right and expected_fail else None

    failures, unexpected_passes, runs = [], [], []
    try:
        for editor in editors:
            os.makedirs(os.path.join(work, editor), exist_ok=True)
        for name, data in sources.items():
            try:
                data.decode("utf-8")
            except UnicodeDecodeError:
                continue  # an editor's buffer holds no such bytes as they are
            original = os.path.join(work, "original-" + name)
            with open(original, "wb") as f:
                f.write(data)
            r = report(check, original)
            if r is None or data.startswith(b"\xef\xbb\xbf"):
                continue
            runs += [(name, data, r, editor) for editor in editors]
        jobs = int(os.environ.get("QUIVENTA_JOBS", "4"))
        with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, jobs)) as pool:
            for faults, unexpected in pool.map(lambda a: one(*a), runs):
                failures += faults
                if unexpected:
                    unexpected_passes.append(unexpected)
    finally:
        shutil.rmtree(work)
    checked = len(runs)
    for f in failures:
        print("FAIL:", f)
    for p in unexpected_passes:
        print("UNEXPECTED PASS (take it off EXPECTED_FAILURES):", p)
    print(f"{checked} file runs in {', '.join(editors)}; {len(failures)} failed, "
          f"{len(unexpected_passes)} passed unexpectedly")
    return 1 if failures or unexpected_passes else 0


if __name__ == "__main__":
    sys.exit(main())
