#!/usr/bin/python3
"""Listens on the accessibility bus as a screen reader does, through the
AT-SPI client library that Orca uses (pyatspi, Debian's python3-pyatspi).

Registers with the registry for the events named on the command line
(AT-SPI names, such as object:text-caret-moved) and prints one line of JSON
for each event it gets: its type, its details, and its source as the reader
sees it (application, role, name, object path). It prints {"ready": true}
once the registry has the listener, and ends when its standard input closes.

Exits 77 (skipped) when pyatspi is missing.
"""
import json
import sys
import threading

try:
    import pyatspi
    from gi.repository import GLib
except ImportError as error:  # pragma: no cover - depends on the machine
    print(f"SKIP: {error} (Debian package python3-pyatspi)", flush=True)
    sys.exit(77)


def describe(event):
    source = event.source
    line = {"type": event.type, "detail1": event.detail1, "detail2": event.detail2}
    try:
        line["application"] = source.getApplication().name
        line["role"] = source.getRoleName()
        line["name"] = source.name
        line["path"] = source.path
    except Exception as error:  # the source may be gone already
        line["error"] = str(error)
    return line


def main():
    events = sys.argv[1:]
    if not events:
        print("usage: screenreader.py EVENT...", file=sys.stderr)
        return 2

    def report(event):
        print(json.dumps(describe(event)), flush=True)

    pyatspi.Registry.registerEventListener(report, *events)
    print(json.dumps({"ready": True}), flush=True)

    # Ends the loop when the test closes our standard input.
    def watch():
        sys.stdin.read()
        GLib.idle_add(pyatspi.Registry.stop)

    threading.Thread(target=watch, daemon=True).start()
    pyatspi.Registry.start()
    return 0


if __name__ == "__main__":
    sys.exit(main())
