#!/usr/bin/env python3
"""A peer of the socket message protocol written from its description alone:
records as compact JSON in UTF-8, each followed by one zero byte.

Usage: socket_peer.py PORT
Connects to the program's server on the local host, sends three "<hello>"
records (two whole and half of the third in one write, then the rest),
expects one "<reply>" per record carrying the same "n" and "text", in order,
and exits with 0 when everything matched."""
import json
import socket
import sys


def main():
    port = int(sys.argv[1])
    texts = ["\u00e9t\u00e9 \u20ac", "Zo\u00eb", "plain"]
    messages = [json.dumps({"key": "<hello>", "n": n, "text": t}, separators=(",", ":"), ensure_ascii=False)
                .encode("utf-8") + b"\0" for n, t in enumerate(texts, 1)]
    with socket.create_connection(("127.0.0.1", port), timeout=20) as s:
        s.sendall(messages[0] + messages[1] + messages[2][:7])
        s.sendall(messages[2][7:])
        data = b""
        while data.count(b"\0") < len(texts):
            chunk = s.recv(65536)
            if not chunk:
                print("connection closed early", file=sys.stderr)
                return 1
            data += chunk
    replies = [json.loads(part.decode("utf-8")) for part in data.split(b"\0") if part]
    expected = [{"key": "<reply>", "n": n, "text": t} for n, t in enumerate(texts, 1)]
    if replies != expected:
        print("unexpected replies: %r" % replies, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
