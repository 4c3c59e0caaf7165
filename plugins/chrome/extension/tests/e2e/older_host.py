#!/usr/bin/env python3
"""A desktop helper from before plan-link, for the extension's end-to-end
test. Like the helper, it answers "test" and "open-ms-link" (refusing every
link, as the helper does a link it finds invalid) and ignores every other
type, waiting for the next message; it ends when its input closes.

It notes what it got in `received` beside itself, one line each: "pid N"
when it starts, "type T" for each message, "end" when its input closed.
"""
import json
import os
import struct
import sys

RECEIVED = os.path.join(os.path.dirname(os.path.abspath(__file__)), "received")
REPLIES = {
    "test": {"type": "success", "payload": "v1"},
    "open-ms-link": {"type": "error", "payload": "Link is invalid"},
}


def note(line):
    with open(RECEIVED, "a") as f:
        f.write(line + "\n")


def main():
    note("pid %d" % os.getpid())
    source, sink = sys.stdin.buffer, sys.stdout.buffer
    while True:
        header = source.read(4)
        if len(header) < 4:
            break
        body = source.read(struct.unpack("=I", header)[0])
        kind = json.loads(body).get("type")
        note("type %s" % kind)
        if kind in REPLIES:
            reply = json.dumps(REPLIES[kind]).encode()
            sink.write(struct.pack("=I", len(reply)) + reply)
            sink.flush()
    note("end")


if __name__ == "__main__":
    main()
