#!/usr/bin/env python3
"""The last table of bench/run.sh: every speed target with its figure from
the run, whether it is met, and the command that measured it.

    bench/targets.py DATA_DIR [MORE_DATA_DIRS...] [BENCH_PROGRAM]

reads what the run left in DATA_DIR: benchmarks.json (quiventa_bench),
gestures.json (BM_GesturesAfterDrawImage under Xvfb), checkwindow.json
(BM_CheckWindowBesideCli; else its entries in benchmarks.json), the lines
of bench/x11pastememory.sh (pastememory-13.txt, pastememory-212.txt), and
the tables of bench/cliratios.sh and bench/startratio.sh and
bench/picturefix.sh (cliratios.txt, startratio.txt, picturefix.txt).
A target whose figure is missing prints "not measured here". Exits 1 when
a measured target is not met.

With several data folders (the rounds of one `bench/run.sh`, ROUNDS=3),
each target shows the first folder's figure and says in how many rounds
it was missed: a target met once and missed once is not met, and says so.
"""
import json
import os
import re
import sys

GESTURES = [
    ("first_key_ms", "first key"),
    ("middle_key_ms", "key in the middle"),
    ("start_key_ms", "key at the start"),
    ("select_all_ms", "Ctrl+A"),
    ("delete_all_ms", "Delete all"),
    ("undo_ms", "Ctrl+Z"),
]

# A row of the tables of cliratios.sh, startratio.sh and picturefix.sh: what, our figure,
# the peer's, the ratio, the target and met / NOT MET, then a line
# "    measured by: COMMAND".
TABLE_ROW = re.compile(
    r"^(?P<what>\S.*?)\s+(?P<ours>[0-9.]+(?: kB)?)\s+(?P<peer>[0-9.]+(?: k?B)?)\s+"
    r"(?P<ratio>[0-9.]+)\s+(?P<cmp>[<>]=)\s*(?P<limit>[0-9.]+)\s+(?:met|NOT MET)\s*$")
MEASURED_BY = re.compile(r"^\s+measured by: (?P<how>.*)$")
# Under a row that times two programs: both programs' peak resident sizes.
PEAKS = re.compile(r"^\s+(?P<peaks>peak resident: .*)$")
# The line of bench/x11pastememory.sh.
PASTE_MEMORY = re.compile(r"after Draw Image \((?P<x>[0-9.]+) x the text\)")
# Commands are shown relative to the repository's top, as run from there.
TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__))) + os.sep


def load_json(path):
    try:
        with open(path) as f:
            return json.load(f)
    except (OSError, ValueError):
        return None


def benchmark_field(data, name, field):
    """The median of a benchmark's repetitions, or its one run."""
    if not data:
        return None
    single = None
    for entry in data.get("benchmarks", []):
        run = entry.get("run_name", entry.get("name"))
        if run != name or field not in entry:
            continue
        if entry.get("aggregate_name") == "median":
            return float(entry[field])
        if entry.get("run_type", "iteration") == "iteration" and single is None:
            single = float(entry[field])
    return single


def paste_memory(path):
    """The resident size after the X11 paste and the click, over the text."""
    try:
        with open(path) as f:
            found = PASTE_MEMORY.search(f.read())
    except OSError:
        return None
    return float(found.group("x")) if found else None


def table_rows(path):
    """The rows of a table that cliratios.sh or startratio.sh printed."""
    rows = []
    try:
        with open(path) as f:
            lines = f.read().splitlines()
    except OSError:
        return rows
    for at, (line, following) in enumerate(zip(lines, lines[1:])):
        row, how = TABLE_ROW.match(line), MEASURED_BY.match(following)
        if row and how:
            after = lines[at + 2] if at + 2 < len(lines) else ""
            peer = PEAKS.match(after)
            rows.append((row.group("what"), float(row.group("ratio")), "x", row.group("cmp"),
                         float(row.group("limit")), how.group("how").replace(TOP, ""),
                         peer.group("peaks") if peer else None))
    return rows


class Table:
    """Collects every target's figure over the rounds, then prints them."""

    def __init__(self):
        self.failed = False
        self.order = []
        self.figures = {}  # what -> (unit, cmp, limit, how, [figure of each round])
        self.round = 0
        self.peers = {}  # what -> the peer's figures, from the first round that gave them

    def row(self, what, value, unit, cmp, limit, how, peer=None):
        if what not in self.figures:
            self.order.append(what)
            self.figures[what] = (unit, cmp, limit, how, [])
            self.peers[what] = None
        figures = self.figures[what][4]
        figures.extend([None] * (self.round - len(figures)))
        figures.append(value)
        if peer and self.peers[what] is None:
            self.peers[what] = peer

    def rows(self, measured, expected):
        """The rows another script's table gave, or, where it gave none,
        the rows it would have given, each "not measured here"."""
        for what, ratio, unit, cmp, limit, how, peer in measured:
            self.row(what, ratio, unit, cmp, limit, how, peer)
        if not measured:
            for what, cmp, limit, how in expected:
                self.row(what, None, "x", cmp, limit, how)

    def print(self, rounds):
        for what in self.order:
            unit, cmp, limit, how, figures = self.figures[what]
            target = f"{cmp} {limit:g}"
            known = [v for v in figures if v is not None]
            if not known:
                print(f"{what:<58} {'-':>10} {'':<3} {target:<7} not measured here")
            else:
                missed = sum(1 for v in known if not (v <= limit if cmp == "<=" else v >= limit))
                self.failed = self.failed or missed > 0
                if missed == 0:
                    verdict = "met" if len(known) == 1 else f"met in {len(known)} of {rounds}"
                else:
                    verdict = "NOT MET" if len(known) == 1 else \
                        f"NOT MET: missed in {missed} of {len(known)}"
                shown = known[0]
                spread = ""
                if len(known) > 1:
                    spread = f"  ({', '.join(f'{v:.2f}' for v in known)})"
                print(f"{what:<58} {shown:>10.2f} {unit:<3} {target:<7} {verdict}{spread}")
                if self.peers.get(what):
                    print(f"    {self.peers[what]}")
            print(f"    measured by: {how}")


def main():
    args = sys.argv[1:]
    bench = "build-bench/bench/quiventa_bench"
    if len(args) > 1 and not os.path.isdir(args[-1]):
        bench = args.pop()
    if not args or not all(os.path.isdir(a) for a in args):
        print(f"usage: {sys.argv[0]} DATA_DIR [MORE_DATA_DIRS...] [BENCH_PROGRAM]",
              file=sys.stderr)
        return 2
    table = Table()
    for table.round, data in enumerate(args):
        collect(table, data, bench)
    load = open("/proc/loadavg").read().split()[0]
    rounds = f"{len(args)} rounds" if len(args) > 1 else "this run"
    print(f"Every speed target, figures of {rounds} (medians; load average now {load}):")
    print(f"{'':<58} {'figure':>10} {'':<3} {'target':<7}")
    table.print(len(args))
    return 1 if table.failed else 0


def collect(table, data, bench):
    """Every target's figure from one data folder."""
    benchmarks = load_json(os.path.join(data, "benchmarks.json"))
    gestures = load_json(os.path.join(data, "gestures.json"))

    gestures_how = ("QT_QPA_PLATFORM=xcb scripts/with-xvfb.sh " + bench +
                    " --benchmark_filter=BM_GesturesAfterDrawImage")
    for size, label in (("1", "13 MB"), ("4", "212 MB")):
        name = f"BM_GesturesAfterDrawImage/{size}/iterations:1/repeats:1"
        times = [(benchmark_field(gestures, name, key), what) for key, what in GESTURES]
        known = [(ms, what) for ms, what in times if ms is not None]
        slowest = max(known) if known else (None, "")
        table.row(f"Text1, {label}: slowest gesture to idle ({slowest[1] or 'each'})",
                  slowest[0], "ms", "<=", 16, gestures_how)
        table.row(f"Text1, {label}: resident above the empty program / text",
                  benchmark_field(gestures, name, "rss_x"), "x", "<=", 1.5, gestures_how)

    # The window's resident size after a real paste through the X clipboard
    # and "Draw Image", above the empty program's, over the text's size.
    for mb, name in (("13", "large.xbm"), ("212", "huge.xbm")):
        table.row(f"Window, {mb} MB: resident after X11 paste + Draw Image / text",
                  paste_memory(os.path.join(data, f"pastememory-{mb}.txt")), "x", "<=", 1.3,
                  f"scripts/with-xvfb.sh bench/x11pastememory.sh build-bench/app/quiventa "
                  f"build-bench/bench-data/{name}")

    # Check... until its findings and pictures show, against quiventa-check
    # on the same text as a whole process, interleaved.
    checkwindow = load_json(os.path.join(data, "checkwindow.json")) or benchmarks
    for size, label in (("1", "13 MB"), ("4", "212 MB")):
        name = f"BM_CheckWindowBesideCli/{size}/iterations:3/repeats:1"
        field = lambda key: benchmark_field(checkwindow, name, key)
        peer = None
        if field("ratio") is not None:
            peer = (f"Check... {field('window_ms'):.0f} ms, peak +{field('window_peak_x') or 0:.2f} x"
                    f" the text; quiventa-check {field('cli_ms'):.0f} ms, peak "
                    f"{field('cli_peak_x') or 0:.2f} x the text")
        table.row(f"Check..., {label}: to findings shown / quiventa-check", field("ratio"), "x",
                  "<=", 1.2, bench + " --benchmark_filter=BM_CheckWindowBesideCli", peer)

    # Keys that move by rows on one 50 MB line, laid out at its own rows.
    for arg, what in (("0", "entries of varied values"), ("1", "one entry repeated")):
        table.row(f"Text1, one 50 MB line of {what}: slowest row key to idle",
                  benchmark_field(benchmarks, f"BM_RowKeysInLongLine/{arg}/iterations:10",
                                  "max_ms"),
                  "ms", "<=", 16,
                  bench + f" --benchmark_filter=BM_RowKeysInLongLine/{arg} (counter max_ms)")

    # The command line's targets as bench/cliratios.sh measured them.
    table.rows(table_rows(os.path.join(data, "cliratios.txt")), [
        ("quiventa-check FILE / Xlib alone, 3 KB", "<=", 1.0, "bench/cliratios.sh BUILD_DIR")] + [
        (f"{what}, {mb} MB", cmp, limit, "bench/cliratios.sh BUILD_DIR")
        for what, cmp, limit in (("quiventa-check FILE / Xlib alone", "<=", 0.5),
                                 ("quiventa-check FILE: peak resident / file", "<=", 1.3),
                                 ("--render OUT.png / Qt read and save", "<=", 1.0))
        for mb in (13, 212)])

    # --fix of a picture against netpbm and Pillow (bench/picturefix.sh).
    table.rows(table_rows(os.path.join(data, "picturefix.txt")), [
        (f"--fix PNG {side} x {side}: {what}", cmp, limit, "bench/picturefix.sh BUILD_DIR")
        for side in (4096, 16384)
        for what, cmp, limit in (("quiventa-check / netpbm", "<=", 0.5),
                                 ("quiventa-check / Pillow", "<=", 0.7),
                                 ("peak resident / netpbm's", "<=", 0.99),
                                 ("peak resident / Pillow's", "<=", 1.0))])

    # The one-core reading and the default one interleaved in every
    # iteration; its counter is the ratio.
    table.row("parseXbmText, 212 MB: default / one core (speed-up)",
              benchmark_field(benchmarks,
                              "BM_ParseHugeTextSideBySide/parts:0/iterations:10/manual_time",
                              "times_faster"), "x", ">=", 2,
              bench + " --benchmark_filter=BM_ParseHugeTextSideBySide (counter times_faster)")

    # The start with a file as bench/startratio.sh measured it.
    table.rows(table_rows(os.path.join(data, "startratio.txt")), [
        (f"quiventa FILE until its picture shows / minimal Qt, {mb} MB", "<=", limit,
         "bench/startratio.sh BUILD_DIR") for mb, limit in ((1, 1.2), (13, 1.0))])


if __name__ == "__main__":
    sys.exit(main())
