#!/usr/bin/env python3
"""The layout check against small trees, each with one fault put in (or
none), so that every rule is seen to catch what it is for.

Usage: check_layout_test.py
"""
import pathlib
import sys
import tempfile
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import check_layout  # noqa: E402

QT_PAIR = {
    "shell/window.h": "#include <QWidget>\n",
    "shell/window.cpp": '#include "window.h"\n',
}

# (name, files of the tree, the fault expected (or the faults, in the order
# reported), or None for a sound tree)
CASES = [
    ("a sound tree", {**QT_PAIR, "core/xbm/reader.h": "#include <string>\n"}, None),
    ("Qt in core", {"core/text/buffer.cpp": "#include <QString>\n"}, "core includes QString"),
    ("Qt in cli", {"cli/main.cpp": "#include <QtCore/QFile>\n"}, "cli includes QtCore/QFile"),
    ("core reaching into the shell", {**QT_PAIR, "core/a/a.cpp": '#include "shell/window.h"\n'},
     "core includes shell/window.h"),
    ("a plain pair in shell", {**QT_PAIR, "shell/buffer.h": "#include <string>\n",
                               "shell/buffer.cpp": '#include "buffer.h"\n#include <vector>\n'},
     ["shell/buffer.cpp: uses no Qt", "shell/buffer.h: uses no Qt"]),
    ("a plain file in app", {**QT_PAIR, "app/setup.cpp": "#include <cstdio>\n"},
     "app/setup.cpp: uses no Qt"),
    ("a plain header whose source uses Qt", {
        **QT_PAIR, "shell/files.h": "#include <string>\n",
        "shell/files.cpp": '#include "files.h"\n#include <QFile>\n'}, None),
    ("Qt through a project header", {
        **QT_PAIR, "shell/launch.h": "class QWidget;\n",
        "shell/launch.cpp": '#include "launch.h"\n#include "shell/window.h"\n'}, None),
    ("Xlib outside core/xlib", {"core/check/read.cpp": "#include <X11/Xlib.h>\n"},
     "includes X11/Xlib.h (Xlib) outside core/xlib"),
    ("Xlib in core/xlib", {"core/xlib/read.cpp": "#include <X11/Xlib.h>\n"}, None),
    ("libpng outside core/png", {"core/picture/write.cpp": "#include <png.h>\n"},
     "includes png.h (libpng) outside core/png"),
    ("nlohmann-json outside core/json", {"cli/report.cpp": "#include <nlohmann/json.hpp>\n"},
     "includes nlohmann/json.hpp (nlohmann-json) outside core/json"),
    ("libnetpbm outside core/netpbm", {"core/fix/read.cpp": "#include <netpbm/pam.h>\n"},
     "includes netpbm/pam.h (libnetpbm) outside core/netpbm"),
    ("libnetpbm's bare header outside core/netpbm", {"cli/read.cpp": "#include <pnm.h>\n"},
     "includes pnm.h (libnetpbm) outside core/netpbm"),
    ("libnetpbm in core/netpbm", {"core/netpbm/read.cpp": "#include <netpbm/pnm.h>\n"}, None),
    ("xcb in core", {"core/a/x.cpp": "#include <xcb/xcb.h>\n"},
     "includes xcb/xcb.h (xcb) outside shell, app"),
    ("xcb in the shell", {**QT_PAIR, "shell/window.cpp": '#include "window.h"\n#include <xcb/xcb.h>\n'},
     None),
    ("two folders including each other", {
        "core/a/a.h": '#include "core/b/b.h"\n', "core/b/b.h": '#include "core/a/a.h"\n'},
     "folders include each other: core/a -> core/b -> core/a"),
]


class LayoutRules(unittest.TestCase):
    def test_each_rule_finds_its_fault(self):
        for name, files, expected in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                root = pathlib.Path(folder).resolve()
                for path, text in files.items():
                    (root / path).parent.mkdir(parents=True, exist_ok=True)
                    (root / path).write_text(text)
                problems, _ = check_layout.check(root)
                wanted = [] if expected is None else [expected] if isinstance(expected, str) else expected
                self.assertEqual(len(problems), len(wanted), problems)
                for problem, fault in zip(problems, wanted):
                    self.assertIn(fault, problem)


if __name__ == "__main__":
    unittest.main()
