#!/usr/bin/env python3
"""Checks the source layout that the README promises.

- core/ is plain C++: no Qt header and nothing from shell/ or app/.
- No folder includes a folder that includes it back: the graph of quoted
  includes between source folders (core/xbm, shell/sysinfo, ...) has no cycle.

Usage: check_layout.py SOURCE_ROOT
"""
import pathlib
import re
import sys

SOURCE_TREES = ("core", "shell", "app", "cli")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
QT_HEADER = re.compile(r"^(Q[A-Za-z0-9]*|Qt[A-Za-z]*/.*|qpa/.*|Qsci/.*)$")


def resolve(root, source, name):
    """The repository file that a quoted include names, or None."""
    for base in (source.parent, root):
        candidate = (base / name).resolve()
        if candidate.is_file() and root in candidate.parents:
            return candidate
    return None


def main():
    root = pathlib.Path(sys.argv[1]).resolve()
    problems = []
    edges = {}
    for tree in SOURCE_TREES:
        for source in sorted((root / tree).rglob("*")):
            if source.suffix not in (".h", ".cpp", ".in"):
                continue
            text = source.read_text(errors="replace")
            here = source.parent.relative_to(root).as_posix()
            for bracket, name in INCLUDE.findall(text):
                if tree == "core" and (
                    QT_HEADER.match(name) or name.startswith(("shell/", "app/"))
                ):
                    problems.append(f"{source.relative_to(root)}: core includes {name}")
                if bracket != '"':
                    continue
                target = resolve(root, source, name)
                if target is None:
                    continue
                there = target.parent.relative_to(root).as_posix()
                if there != here:
                    edges.setdefault(here, set()).add(there)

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

    for problem in problems:
        print(problem)
    if problems:
        return 1
    print(f"layout in order: {len(edges)} folders, no cycle, core free of Qt")
    return 0


if __name__ == "__main__":
    sys.exit(main())
