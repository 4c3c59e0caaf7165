#!/usr/bin/env python3
"""A native-messaging host in the usual standard-library shape, answering the
same messages as zelvora-docbridge: "test" with success/v1, and
"open-ms-link" by checking the link and starting powershell from PATH with a
two-second limit. For the benchmark only."""
import json
import re
import shutil
import struct
import subprocess
import sys

LINK = re.compile(
    r"^ms-(word|excel|powerpoint):(nft|ofe|ofv)(\|u\||%7[cC]u%7[cC])(file://[^?#]*\.(do[ct][xm]?|docb|xl[st][xm]?|xlm|xlsb|p(pt|ot|ps)[xm]?|sld[xm]))$"
)


def read_message():
    raw_length = sys.stdin.buffer.read(4)
    if len(raw_length) < 4:
        return None
    length = struct.unpack("<I", raw_length)[0]
    body = sys.stdin.buffer.read(length)
    if len(body) < length:
        return None
    return json.loads(body.decode("utf-8"))


def send_message(message):
    encoded = json.dumps(message, separators=(",", ":")).encode("utf-8")
    sys.stdout.buffer.write(struct.pack("<I", len(encoded)))
    sys.stdout.buffer.write(encoded)
    sys.stdout.buffer.flush()


def open_link(link):
    match = LINK.match(link or "")
    if not match:
        return {"type": "error", "payload": "Link is invalid"}
    program = shutil.which("powershell")
    if program is None:
        return {"type": "error", "payload": "Failed to start application"}
    url = match.group(4).replace("'", "''")
    command = "Start-Process -FilePath 'winword' -ArgumentList '\"%s\"'" % url
    try:
        with open("cmd.log", "wb") as log:
            done = subprocess.run([program, command], stdin=subprocess.DEVNULL, stdout=log,
                                  stderr=subprocess.STDOUT, start_new_session=True, timeout=2)
    except subprocess.TimeoutExpired:
        return {"type": "timeout", "payload": "The timeout was reached while waiting for termination"}
    except OSError:
        return {"type": "error", "payload": "Failed to start application"}
    if done.returncode != 0:
        return {"type": "error", "payload": "Failed to start application"}
    return {"type": "success", "payload": "Office file opened successfully"}


def main():
    while True:
        try:
            message = read_message()
        except ValueError as error:
            print("Failed to read message: %s" % error, file=sys.stderr)
            return 1
        if message is None:
            return 0
        kind = message.get("type") if isinstance(message, dict) else None
        if kind == "test":
            send_message({"type": "success", "payload": "v1"})
        elif kind == "open-ms-link":
            send_message(open_link(message.get("payload")))


if __name__ == "__main__":
    sys.exit(main())
