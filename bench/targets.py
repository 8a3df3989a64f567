#!/usr/bin/env python3
"""The last table of bench/run.sh: every speed target with its figure from
the run, whether it is met, and the command that measured it.

    bench/targets.py DATA_DIR [BENCH_PROGRAM]

reads what the run left in DATA_DIR: benchmarks.json (quiventa_bench),
gestures.json (BM_GesturesAfterDrawImage under Xvfb), and the tables of
bench/cliratios.sh and bench/startratio.sh and bench/picturefix.sh (cliratios.txt, startratio.txt,
picturefix.txt).
A target whose figure is missing prints "not measured here". Exits 1 when
a measured target is not met.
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


def table_rows(path):
    """The rows of a table that cliratios.sh or startratio.sh printed."""
    rows = []
    try:
        with open(path) as f:
            lines = f.read().splitlines()
    except OSError:
        return rows
    for line, following in zip(lines, lines[1:]):
        row, how = TABLE_ROW.match(line), MEASURED_BY.match(following)
        if row and how:
            rows.append((row.group("what"), float(row.group("ratio")), "x", row.group("cmp"),
                         float(row.group("limit")), how.group("how").replace(TOP, "")))
    return rows


class Table:
    def __init__(self):
        self.failed = False

    def row(self, what, value, unit, cmp, limit, how):
        target = f"{cmp} {limit:g}"
        if value is None:
            print(f"{what:<58} {'-':>10} {'':<3} {target:<7} not measured here")
        else:
            met = value <= limit if cmp == "<=" else value >= limit
            self.failed = self.failed or not met
            print(f"{what:<58} {value:>10.2f} {unit:<3} {target:<7} {'met' if met else 'NOT MET'}")
        print(f"    measured by: {how}")

    def rows(self, measured, expected):
        """The rows another script's table gave, or, where it gave none,
        the rows it would have given, each "not measured here"."""
        for what, ratio, unit, cmp, limit, how in measured:
            self.row(what, ratio, unit, cmp, limit, how)
        if not measured:
            for what, cmp, limit, how in expected:
                self.row(what, None, "x", cmp, limit, how)


def main():
    if len(sys.argv) not in (2, 3):
        print(f"usage: {sys.argv[0]} DATA_DIR [BENCH_PROGRAM]", file=sys.stderr)
        return 2
    data = sys.argv[1]
    bench = sys.argv[2] if len(sys.argv) == 3 else "build-bench/bench/quiventa_bench"
    benchmarks = load_json(os.path.join(data, "benchmarks.json"))
    gestures = load_json(os.path.join(data, "gestures.json"))
    table = Table()
    load = open("/proc/loadavg").read().split()[0]
    print(f"Every speed target, figures of this run (medians; load average now {load}):")
    print(f"{'':<58} {'figure':>10} {'':<3} {'target':<7}")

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

    # Keys that move by rows on one 50 MB line, laid out at its own rows.
    table.row("Text1, one 50 MB line: slowest row key to idle",
              benchmark_field(benchmarks, "BM_RowKeysInLongLine/iterations:10", "max_ms"),
              "ms", "<=", 16, bench + " --benchmark_filter=BM_RowKeysInLongLine (counter max_ms)")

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
        (f"quiventa FILE until its picture shows / minimal Qt, {mb} MB", "<=", 1.4,
         "bench/startratio.sh BUILD_DIR") for mb in (1, 13)])
    return 1 if table.failed else 0


if __name__ == "__main__":
    sys.exit(main())
