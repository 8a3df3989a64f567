#!/usr/bin/env python3
"""Checks that the folders hold what their names say (docs/architecture.md).

- core/ and cli/ are plain C++: no Qt header, nothing from shell/ or app/.
- shell/ and app/ hold Qt code only: a source file there that reaches no
  Qt header, neither itself nor through the other file of its pair
  (name.h and name.cpp) nor through the project headers it includes, is
  plain C++ that belongs in core/.
- A system library's headers only in the folder named for it: Xlib in
  core/xlib/, libpng in core/png/, nlohmann-json in core/json/ and core/lsp/, libnetpbm
  in core/netpbm/; xcb (the Qt platform's own connection) only in shell/
  and app/.
- No folder includes a folder that includes it back: the graph of quoted
  includes between source folders (core/xbm, shell/sysinfo, ...) has no
  cycle.

Usage: check_layout.py SOURCE_ROOT
"""
import pathlib
import re
import sys

SOURCE_TREES = ("core", "shell", "app", "cli")
PLAIN_TREES = ("core", "cli")
QT_TREES = ("shell", "app")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
QT_HEADER = re.compile(r"^(Q[A-Za-z0-9]*|Qt[A-Za-z]*/.*|qpa/.*|Qsci/.*)$")
# Each system library's headers and the folders that may include them.
SYSTEM_LIBRARIES = (
    ("Xlib", re.compile(r"^X11/"), ("core/xlib",)),
    ("libpng", re.compile(r"^(png|pngconf)\.h$"), ("core/png",)),
    ("nlohmann-json", re.compile(r"^nlohmann/"), ("core/json", "core/lsp")),
    ("libnetpbm", re.compile(r"^(netpbm/|(pam|pbm|pgm|ppm|pnm)\.h$)"), ("core/netpbm",)),
    ("xcb", re.compile(r"^xcb/"), QT_TREES),
)


def resolve(root, source, name):
    """The repository file that a quoted include names, or None."""
    for base in (source.parent, root):
        candidate = (base / name).resolve()
        if candidate.is_file() and root in candidate.parents:
            return candidate
    return None


def inside(folder, allowed):
    return any(folder == a or folder.startswith(a + "/") for a in allowed)


def check(root):
    """The faults of the tree at `root`, as lines of text."""
    problems = []
    edges = {}
    direct_qt = set()
    includes = {}
    sources = []
    for tree in SOURCE_TREES:
        for source in sorted((root / tree).rglob("*")):
            if source.suffix not in (".h", ".cpp", ".in") or not source.is_file():
                continue
            sources.append(source)
            text = source.read_text(errors="replace")
            rel = source.relative_to(root).as_posix()
            here = source.parent.relative_to(root).as_posix()
            includes[source] = []
            for bracket, name in INCLUDE.findall(text):
                if QT_HEADER.match(name):
                    direct_qt.add(source)
                if tree in PLAIN_TREES and (
                    QT_HEADER.match(name) or name.startswith(("shell/", "app/"))
                ):
                    problems.append(f"{rel}: {tree} includes {name}")
                for library, header, allowed in SYSTEM_LIBRARIES:
                    if bracket == "<" and header.match(name) and not inside(here, allowed):
                        problems.append(
                            f"{rel}: includes {name} ({library}) outside {', '.join(allowed)}"
                        )
                if bracket != '"':
                    continue
                target = resolve(root, source, name)
                if target is None:
                    continue
                includes[source].append(target)
                there = target.parent.relative_to(root).as_posix()
                if there != here:
                    edges.setdefault(here, set()).add(there)

    # Which files reach Qt: a pair (name.h, name.cpp) reaches it when
    # either file includes a Qt header or a project file that reaches it.
    def pair(source):
        return [source.with_suffix(s) for s in (".h", ".cpp") if source.with_suffix(s) in includes]

    uses_qt = set(direct_qt)
    changed = True
    while changed:
        changed = False
        for source in sources:
            if source in uses_qt:
                continue
            if any(p in direct_qt for p in pair(source)) or any(
                t in uses_qt for p in pair(source) for t in includes[p]
            ):
                uses_qt.add(source)
                changed = True
    for source in sources:
        rel = source.relative_to(root)
        if rel.parts[0] in QT_TREES and source not in uses_qt:
            problems.append(f"{rel.as_posix()}: uses no Qt; plain C++ belongs in core/")

    # A cycle between folders, found by depth-first search.
    state = {}

    def visit(folder, path):
        state[folder] = "open"
        for nxt in sorted(edges.get(folder, ())):
            if state.get(nxt) == "open":
                cycle = path[path.index(nxt):] + [nxt]
                problems.append("folders include each other: " + " -> ".join(cycle))
            elif nxt not in state:
                visit(nxt, path + [nxt])
        state[folder] = "done"

    for folder in sorted(edges):
        if folder not in state:
            visit(folder, [folder])
    return problems, len(edges)


def main():
    root = pathlib.Path(sys.argv[1]).resolve()
    problems, folders = check(root)
    for problem in problems:
        print(problem)
    if problems:
        return 1
    print(f"layout in order: {folders} folders, no cycle, Qt only in shell/ and app/, "
          "system libraries in their folders")
    return 0


if __name__ == "__main__":
    sys.exit(main())
