#!/usr/bin/env python3
"""Serves a folder on 127.0.0.1: scripts/serve.py FOLDER PORT.

The address is printed once the port is bound; a busy or bad port ends
with a one-line message and exit code 1."""

import functools
import http.server
import sys


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: serve.py FOLDER PORT")
    folder, text = sys.argv[1], sys.argv[2]
    port = int(text) if text.isdigit() else -1
    if not 1 <= port <= 65535:
        sys.exit("bad port '%s' (QV_WEB_PORT takes a number from 1 to 65535)" % text)
    handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=folder)
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    except OSError as e:
        sys.exit("port %d on 127.0.0.1 cannot be used (%s); choose another with "
                 "QV_WEB_PORT, for example QV_WEB_PORT=%d ./web.sh"
                 % (port, e.strerror or e, port + 1 if port < 65535 else 8640))
    with server:
        print("Quarvellon is served at http://127.0.0.1:%d/ (Ctrl+C stops it)" % port, flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()
