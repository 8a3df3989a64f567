#!/usr/bin/env python3
"""One language-server session with a program, as the Wine test compares
them: initialize, open a file's text, wait for its diagnostics, hover on
an entry, ask for the code actions, shut down and exit. Prints every
message the server sent, one JSON line each, in the order received, and
the server's exit status last.

Usage: lsp_session.py FILE COMMAND...   (COMMAND runs quiventa-check --lsp)
"""
import json
import subprocess
import sys


def send(process, message):
    body = json.dumps(message).encode()
    process.stdin.write(b"Content-Length: %d\r\n\r\n" % len(body) + body)
    process.stdin.flush()


def receive(process):
    length = None
    while True:
        line = process.stdout.readline()
        if not line:
            return None
        if line in (b"\r\n", b"\n"):
            break
        name, _, value = line.decode().partition(":")
        if name.lower() == "content-length":
            length = int(value)
    return json.loads(process.stdout.read(length))


def main():
    path, command = sys.argv[1], sys.argv[2:]
    text = open(path, encoding="utf-8", newline="").read()
    uri = "file:///checked.xbm"
    process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    received = []

    def until(done):
        while True:
            message = receive(process)
            if message is None:
                raise SystemExit("the server ended its output early")
            received.append(message)
            if done(message):
                return message

    send(process, {"jsonrpc": "2.0", "id": 1, "method": "initialize",
                   "params": {"capabilities": {}}})
    until(lambda m: m.get("id") == 1)
    send(process, {"jsonrpc": "2.0", "method": "initialized", "params": {}})
    send(process, {"jsonrpc": "2.0", "method": "textDocument/didOpen",
                   "params": {"textDocument": {"uri": uri, "languageId": "xbm",
                                               "version": 1, "text": text}}})
    until(lambda m: m.get("method") == "textDocument/publishDiagnostics")
    lines = text.splitlines()
    last = len(lines) - 1
    send(process, {"jsonrpc": "2.0", "id": 2, "method": "textDocument/hover",
                   "params": {"textDocument": {"uri": uri},
                              "position": {"line": last, "character": 5}}})
    until(lambda m: m.get("id") == 2)
    send(process, {"jsonrpc": "2.0", "id": 3, "method": "textDocument/codeAction",
                   "params": {"textDocument": {"uri": uri},
                              "range": {"start": {"line": 0, "character": 0},
                                        "end": {"line": last + 1, "character": 0}},
                              "context": {"diagnostics": []}}})
    until(lambda m: m.get("id") == 3)
    send(process, {"jsonrpc": "2.0", "id": 4, "method": "shutdown"})
    until(lambda m: m.get("id") == 4)
    send(process, {"jsonrpc": "2.0", "method": "exit"})
    process.stdin.close()
    rest = process.stdout.read()
    status = process.wait()
    for message in received:
        print(json.dumps(message, sort_keys=True))
    if rest:
        print("after exit:", rest)
    print("exit status", status)


if __name__ == "__main__":
    main()
