#!/usr/bin/env python3
"""bench/targets.py over the rounds of one run: a target missed in any
round is not met, and the table says in how many."""
import os
import subprocess
import sys
import tempfile
import unittest

TARGETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench",
                       "targets.py")
ROW = "quiventa-check FILE / Xlib alone, 13 MB"


def cliratios(ratio):
    return (f"{ROW}   0.050   0.100   {ratio}  <= 0.5  met\n"
            "    measured by: hyperfine -N quiventa-check\n")


class RoundsTest(unittest.TestCase):
    def run_rounds(self, ratios):
        """targets.py over one folder per ratio (None: the table is missing
        from that round); its exit status and the target's line."""
        with tempfile.TemporaryDirectory() as top:
            dirs = []
            for i, ratio in enumerate(ratios):
                d = os.path.join(top, f"round-{i + 1}")
                os.mkdir(d)
                if ratio is not None:
                    with open(os.path.join(d, "cliratios.txt"), "w") as f:
                        f.write(cliratios(ratio))
                dirs.append(d)
            done = subprocess.run([sys.executable, TARGETS, *dirs], capture_output=True,
                                  text=True)
        lines = [line for line in done.stdout.splitlines() if line.startswith(ROW)]
        self.assertEqual(len(lines), 1, done.stdout + done.stderr)
        return done.returncode, lines[0]

    def test_rounds(self):
        cases = [
            # ratios of the rounds, exit status, what the line says
            (["0.45"], 0, "0.45 x   <= 0.5  met"),
            (["0.60"], 1, "0.60 x   <= 0.5  NOT MET"),
            (["0.45", "0.48", "0.41"], 0, "met in 3 of 3  (0.45, 0.48, 0.41)"),
            (["0.45", "0.55", "0.41"], 1, "NOT MET: missed in 1 of 3  (0.45, 0.55, 0.41)"),
            (["0.55", "0.45"], 1, "NOT MET: missed in 1 of 2"),
            # A round that did not measure it counts neither way.
            (["0.45", None, "0.49"], 0, "met in 2 of 3"),
            ([None, "0.51"], 1, "NOT MET"),
        ]
        for ratios, status, says in cases:
            with self.subTest(ratios=ratios):
                code, line = self.run_rounds(ratios)
                self.assertEqual(code, status, line)
                self.assertIn(says, line)

    def test_the_peers_memory_stands_under_its_row(self):
        with tempfile.TemporaryDirectory() as d:
            with open(os.path.join(d, "cliratios.txt"), "w") as f:
                f.write(cliratios("0.45") +
                        "    peak resident: quiventa-check 15000 kB, peer 21000 kB\n")
            done = subprocess.run([sys.executable, TARGETS, d], capture_output=True, text=True)
        lines = done.stdout.splitlines()
        at = next(i for i, line in enumerate(lines) if line.startswith(ROW))
        self.assertEqual(lines[at + 1].strip(),
                         "peak resident: quiventa-check 15000 kB, peer 21000 kB")
        self.assertTrue(lines[at + 2].strip().startswith("measured by:"))

    def test_nothing_measured_is_not_a_failure(self):
        code, line = self.run_rounds([None, None])
        self.assertEqual(code, 0)
        self.assertIn("not measured here", line)

    def test_a_missing_folder_is_a_usage_error(self):
        done = subprocess.run([sys.executable, TARGETS, "/nonexistent/round-1"],
                              capture_output=True, text=True)
        self.assertEqual(done.returncode, 2)
        self.assertIn("usage", done.stderr)


if __name__ == "__main__":
    unittest.main()
