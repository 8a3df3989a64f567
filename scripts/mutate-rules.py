#!/usr/bin/env python3
"""Puts each mutant of the reader's rules into the one function that holds
the rule, one at a time, and shows that the reader's, the renderer's and
the check's tests all fail with it.

Each rule of the reader stands in one function of core/xbm/xbmscanner.*,
and the reader (parseXbmText), the renderer (renderXbmText) and the check
(checkXbmText) all read a text through them; so a change to any rule must
break the tests of all three. A mutant that leaves one of them green shows
a rule written twice or a gap in that one's tests.

The sources are copied into a build folder of its own (default
build-mutants/ at the top of the tree), so the working tree is never
changed; there each mutant is put in, the three test programs are rebuilt,
and their tests are run. Not part of CI: it rebuilds once a mutant.

Usage: scripts/mutate-rules.py [--build DIR] [--only NAME...] [--list]
Environment: QUIVENTA_JOBS (build parallelism, default 4).
Exit status: 0 when every mutant breaks all three, 1 when one survives
any, 2 when the unmutated tree does not build or its tests fail.
"""
import argparse
import os
import pathlib
import shutil
import subprocess
import sys

TOP = pathlib.Path(__file__).resolve().parent.parent
SCANNER_CPP = "core/xbm/xbmscanner.cpp"
SCANNER_H = "core/xbm/xbmscanner.h"

# name, file, text in the rule's function, its mutant.
MUTANTS = [
    ("joining the lines dropped", SCANNER_CPP,
     "    joinLines(piece);\n", ""),
    ("second CR LF removal dropped", SCANNER_CPP,
     "    removeLineBreaks(piece);\n", ""),
    ('"};" removal dropped', SCANNER_CPP,
     "    removeClosingBraces(piece);\n", ""),
    ('"0x" removal dropped', SCANNER_CPP,
     "    removeHexPrefixes(piece);\n", ""),
    ('" " removal dropped', SCANNER_CPP,
     "    removeSpaces(piece);\n", ""),
    ("data from line 3", SCANNER_H,
     "inline constexpr int kHeaderLines = 3;", "inline constexpr int kHeaderLines = 2;"),
    ("data from line 5", SCANNER_H,
     "inline constexpr int kHeaderLines = 3;", "inline constexpr int kHeaderLines = 4;"),
    ("width from line 2", SCANNER_CPP,
     "{ return text.substr(0, findLineBreak(text, 0)); }",
     "{\n"
     "    const std::size_t b = findLineBreak(text, 0);\n"
     "    if (b == std::string_view::npos)\n"
     "        return {};\n"
     "    return text.substr(b + 2, findLineBreak(text, b + 2) - (b + 2));\n"
     "}"),
    ("width from the first run of digits", SCANNER_CPP,
     "    // The last run: found from the line's end.\n",
     "    {\n"
     "        std::size_t s = 0;\n"
     "        while (s < line.size() && !isDecimal(line[s]))\n"
     "            ++s;\n"
     "        std::size_t e = s;\n"
     "        while (e < line.size() && isDecimal(line[e]))\n"
     "            ++e;\n"
     "        return {s, e};\n"
     "    }\n"),
    ("first and last character swapped", SCANNER_CPP,
     "    return {entry.front(), entry.back(), entry.size()};",
     "    return {entry.back(), entry.front(), entry.size()};"),
    ("first character taken for the last", SCANNER_CPP,
     "    return {entry.front(), entry.back(), entry.size()};",
     "    return {entry.front(), entry.front(), entry.size()};"),
    ("last character taken for the first", SCANNER_CPP,
     "    return {entry.front(), entry.back(), entry.size()};",
     "    return {entry.back(), entry.back(), entry.size()};"),
    ("second character taken for the first", SCANNER_CPP,
     "    return {entry.front(), entry.back(), entry.size()};",
     "    return {entry.size() > 1 ? entry[1] : entry.front(), entry.back(), entry.size()};"),
    ("last but one character taken for the last", SCANNER_CPP,
     "    return {entry.front(), entry.back(), entry.size()};",
     "    return {entry.front(), entry.size() > 1 ? entry[entry.size() - 2] : entry.back(),\n"
     "            entry.size()};"),
]

# The three whose tests each mutant must break: a program and its tests.
SUITES = [
    ("reader", "tests/core/xbm/xbm_tests", "*Reader*:*Scanner*:Lookups.*"),
    ("renderer", "tests/core/picture/picture_tests", "Render*"),
    ("check", "tests/core/check/check_tests", "*"),
]
TARGETS = ["xbm_tests", "picture_tests", "check_tests"]


def run(cmd, **kw):
    return subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                          errors="replace", **kw)


def copy_sources(src):
    if src.exists():
        shutil.rmtree(src)
    listed = run(["git", "-C", str(TOP), "ls-files", "-co", "--exclude-standard"])
    if listed.returncode != 0:
        sys.exit("git ls-files failed:\n" + listed.stdout)
    for name in listed.stdout.splitlines():
        source = TOP / name
        if not source.is_file():
            continue
        target = src / name
        target.parent.mkdir(parents=True, exist_ok=True)
        # A fresh time stamp: a copy older than what an earlier run built
        # from a mutant would not be rebuilt.
        shutil.copyfile(source, target)
        shutil.copymode(source, target)


def build(build_dir, jobs):
    result = run(["cmake", "--build", str(build_dir), "-j", str(jobs), "--target", *TARGETS])
    return result.returncode == 0, result.stdout


def suite_passes(build_dir, program, gtest_filter):
    result = run([str(build_dir / program), "--gtest_filter=" + gtest_filter, "--gtest_brief=1"],
                 timeout=600)
    return result.returncode == 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=str(TOP / "build-mutants"))
    parser.add_argument("--only", nargs="*", help="names of the mutants to run (default: all)")
    parser.add_argument("--list", action="store_true", help="list the mutants and stop")
    args = parser.parse_args()
    if args.list:
        for name, *_ in MUTANTS:
            print(name)
        return 0
    mutants = [m for m in MUTANTS if not args.only or m[0] in args.only]
    jobs = int(os.environ.get("QUIVENTA_JOBS", "4"))
    work = pathlib.Path(args.build).resolve()
    src, build_dir = work / "src", work / "build"
    copy_sources(src)
    configure = run(["cmake", "-S", str(src), "-B", str(build_dir), "-G", "Ninja",
                     "-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DQUIVENTA_BUILD_GUI=OFF"])
    if configure.returncode != 0:
        print(configure.stdout)
        return 2

    # Every mutant's text must be there exactly once, and the tree as it is
    # must pass: otherwise a failure would say nothing about the mutant.
    for name, path, old, _ in mutants:
        if (src / path).read_text().count(old) != 1:
            print(f"mutant '{name}': its text is not found once in {path}")
            return 2
    ok, log = build(build_dir, jobs)
    if not ok:
        print(log)
        return 2
    for suite, program, gtest_filter in SUITES:
        if not suite_passes(build_dir, program, gtest_filter):
            print(f"the {suite} tests fail without any mutant")
            return 2

    survivors = 0
    print(f"{'mutant':45} {'reader':9} {'renderer':9} {'check':9}")
    for name, path, old, new in mutants:
        file = src / path
        original = file.read_text()
        file.write_text(original.replace(old, new))
        try:
            ok, log = build(build_dir, jobs)
            if not ok:
                print(f"{name:45} does not build:\n{log[-2000:]}")
                survivors += 1
                continue
            cells = []
            for _, program, gtest_filter in SUITES:
                passes = suite_passes(build_dir, program, gtest_filter)
                survivors += passes
                cells.append("SURVIVES" if passes else "killed")
            print(f"{name:45} {cells[0]:9} {cells[1]:9} {cells[2]:9}", flush=True)
        finally:
            file.write_text(original)
    print()
    if survivors:
        print(f"{survivors} survival(s): a rule is written twice or a suite misses it")
        return 1
    print(f"every one of {len(mutants)} mutants breaks the reader's, the renderer's and the "
          "check's tests")
    return 0


if __name__ == "__main__":
    sys.exit(main())
