#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Serves a folder over HTTP on 127.0.0.1, on a port the system picks.

Usage: serve.py FOLDER PORTFILE
Once it listens, the port number is written to PORTFILE; it serves until it is
stopped. Requests are logged to standard error.
"""
import functools
import http.server
import os
import sys


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    folder, port_file = sys.argv[1], sys.argv[2]
    handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=folder)
    with http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler) as server:
        # Written whole under another name first, so a reader never sees half a number.
        with open(port_file + ".part", "w") as out:
            out.write("%d\n" % server.server_address[1])
        os.replace(port_file + ".part", port_file)
        server.serve_forever()


if __name__ == "__main__":
    main()
