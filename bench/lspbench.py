#!/usr/bin/env python3
"""The language server's speed, against quiventa-check on the same text.

  bench/lspbench.py QUIVENTA-CHECK [SIDE]   (SIDE default 4096: 13 MB)

- The check: quiventa-check FILE, the median of RUNS (default 5) runs.
- A change: the document open and checked, one character typed in its
  middle (an incremental change); the time from sending the change to
  its diagnostics, and the time the change itself takes (a request sent
  right behind it is answered once the change is made). Target: the
  diagnostics within the check's time plus the change's.
- With HUGE=1 also a text of four times the side (212 MB): while its
  check runs, a change and a request behind it; the time to the answer
  (target "at once": within 10 ms, well under the time between two keys
  and a frame of the screen), that the newest text's diagnostics come,
  and the server's peak resident memory.
Prints one line a figure, "name value unit".
"""
import json
import os
import select
import statistics
import subprocess
import sys
import tempfile
import time


def xbm(side):
    """The benchmarks' shape: twelve entries a line, CR LF."""
    row = (side + 7) // 8
    count = row * side
    lines = [f"#define large_width {side}", f"#define large_height {side}",
             "static unsigned char large_bits[] = {"]
    entries = [f"0x{(i * 37) & 0xFF:02x}" for i in range(256)]
    body = []
    for start in range(0, count, 12):
        n = min(12, count - start)
        piece = ", ".join(entries[(start + k) & 255] for k in range(n))
        body.append("   " + piece + (" };" if start + n == count else ","))
    return "\r\n".join(lines + body) + "\r\n"


class Server:
    def __init__(self, check):
        self.p = subprocess.Popen([check, "--lsp"], stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, bufsize=0)
        self.buffer = b""

    def send(self, message):
        body = json.dumps(message).encode()
        self.p.stdin.write(b"Content-Length: %d\r\n\r\n" % len(body) + body)

    def receive(self):
        while True:
            end = self.buffer.find(b"\r\n\r\n")
            if end >= 0:
                length = int(self.buffer[:end].split(b":")[1])
                if len(self.buffer) >= end + 4 + length:
                    body = self.buffer[end + 4:end + 4 + length]
                    self.buffer = self.buffer[end + 4 + length:]
                    return json.loads(body)
            select.select([self.p.stdout], [], [])
            chunk = os.read(self.p.stdout.fileno(), 1 << 20)
            if not chunk:
                raise RuntimeError("the server ended")
            self.buffer += chunk

    def wait(self, match):
        while True:
            m = self.receive()
            if match(m):
                return m

    def diagnostics(self, version):
        return self.wait(lambda m: m.get("method") == "textDocument/publishDiagnostics"
                         and m["params"]["version"] == version)

    def peak_mb(self):
        """The server's peak resident memory so far (VmHWM)."""
        with open(f"/proc/{self.p.pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1]) / 1024
        return float("nan")

    def close(self):
        self.send({"jsonrpc": "2.0", "id": 999, "method": "shutdown"})
        self.wait(lambda m: m.get("id") == 999)
        self.send({"jsonrpc": "2.0", "method": "exit"})
        self.p.wait()


URI = "file:///bench.xbm"


def start(check, text):
    s = Server(check)
    s.send({"jsonrpc": "2.0", "id": 1, "method": "initialize",
            "params": {"capabilities": {"general": {"positionEncodings": ["utf-8"]}}}})
    s.wait(lambda m: m.get("id") == 1)
    s.send({"jsonrpc": "2.0", "method": "textDocument/didOpen",
            "params": {"textDocument": {"uri": URI, "languageId": "c", "version": 1,
                                        "text": text}}})
    return s


def change(s, version, line):
    s.send({"jsonrpc": "2.0", "method": "textDocument/didChange",
            "params": {"textDocument": {"uri": URI, "version": version},
                       "contentChanges": [{"range": {"start": {"line": line, "character": 3},
                                                     "end": {"line": line, "character": 3}},
                                           "text": " "}]}})


def ping(s, id):
    """A request the server answers at once: it follows the change."""
    s.send({"jsonrpc": "2.0", "id": id, "method": "$/quiventa/ping"})


def main():
    check = sys.argv[1]
    side = int(sys.argv[2]) if len(sys.argv) > 2 else 4096
    runs = int(os.environ.get("RUNS", "5"))
    text = xbm(side)
    lines = text.count("\r\n")
    with tempfile.NamedTemporaryFile(suffix=".xbm", delete=False) as f:
        f.write(text.encode())
        path = f.name
    try:
        times = []
        for _ in range(runs):
            t = time.perf_counter()
            subprocess.run([check, path], stdout=subprocess.DEVNULL)
            times.append(time.perf_counter() - t)
        check_ms = statistics.median(times) * 1000
        print(f"text_mb {len(text) / 1e6:.1f} MB")
        print(f"check_ms {check_ms:.1f} ms")

        s = start(check, text)
        s.diagnostics(1)
        diagnostics, changes = [], []
        for k in range(runs):
            version = 2 + k
            t = time.perf_counter()
            change(s, version, lines // 2 + k)
            ping(s, 100 + k)
            s.wait(lambda m: m.get("id") == 100 + k)
            changes.append(time.perf_counter() - t)
            s.diagnostics(version)
            diagnostics.append(time.perf_counter() - t)
            # Past the debounce time: each change stands alone.
            time.sleep(0.2)
        s.close()
        change_ms = statistics.median(changes) * 1000
        diag_ms = statistics.median(diagnostics) * 1000
        print(f"change_ms {change_ms:.1f} ms")
        print(f"change_to_diagnostics_ms {diag_ms:.1f} ms")
        print(f"diagnostics_within_check_plus_change {'yes' if diag_ms <= check_ms + change_ms else 'no'}")
    finally:
        os.unlink(path)

    if os.environ.get("HUGE") == "1":
        huge = xbm(side * 4)
        hlines = huge.count("\r\n")
        s = start(check, huge)
        # Once a request behind the open is answered, the open's check
        # runs; then a change and a request behind it.
        ping(s, 199)
        s.wait(lambda m: m.get("id") == 199)
        answers = []
        for k in range(3):
            t = time.perf_counter()
            change(s, 2 + k, hlines // 2 + k)
            ping(s, 200 + k)
            s.wait(lambda m: m.get("id") == 200 + k)
            answers.append(time.perf_counter() - t)
        t = time.perf_counter()
        s.diagnostics(4)
        last = time.perf_counter() - t
        peak = s.peak_mb()
        s.close()
        print(f"huge_text_mb {len(huge) / 1e6:.1f} MB")
        print(f"huge_edit_answered_ms {max(answers) * 1000:.1f} ms (slowest of 3)")
        print(f"huge_edit_answered_at_once {'yes' if max(answers) <= 0.010 else 'no'}")
        print(f"huge_newest_diagnostics_after_ms {last * 1000:.1f} ms")
        print(f"huge_peak_resident_mb {peak:.0f} MB")


if __name__ == "__main__":
    main()
