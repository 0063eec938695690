# SPDX-License-Identifier: GPL-3.0-or-later
"""A catalogue server that records what it is sent, byte for byte.

    recording_server.py FOLDER PORT_FILE RECORD_FILE

Serves the files of FOLDER on 127.0.0.1 (a free port, written to PORT_FILE)
with HTTP/1.0 answers and one request per connection. Each request's bytes,
up to and with the empty line that ends its header, are appended to
RECORD_FILE as one line of hexadecimal, so that two clients' requests can be
compared exactly. A missing file is answered 404.
"""
import os
import socketserver
import sys
import threading
import urllib.parse

MAX_HEADER = 64 * 1024  # no request of the launcher's comes near

folder, port_file, record_file = sys.argv[1:4]
record_lock = threading.Lock()


class Handler(socketserver.BaseRequestHandler):
    def handle(self):
        data = b""
        while b"\r\n\r\n" not in data and len(data) < MAX_HEADER:
            piece = self.request.recv(4096)
            if not piece:
                return
            data += piece
        header = data[: data.index(b"\r\n\r\n") + 4] if b"\r\n\r\n" in data else data
        with record_lock, open(record_file, "a") as out:
            out.write(header.hex() + "\n")
        parts = header.split(b"\r\n", 1)[0].split(b" ")
        path = urllib.parse.unquote_to_bytes(parts[1]) if len(parts) == 3 else b""
        name = os.path.normpath(os.path.join(folder.encode(), path.lstrip(b"/")))
        if name.startswith(os.path.abspath(folder).encode()) and os.path.isfile(name):
            with open(name, "rb") as f:
                body = f.read()
            status = b"200 OK"
        else:
            body, status = b"not here\n", b"404 Not Found"
        self.request.sendall(b"HTTP/1.0 " + status + b"\r\nContent-Length: " +
                             str(len(body)).encode() + b"\r\nConnection: close\r\n\r\n" + body)


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


with Server(("127.0.0.1", 0), Handler) as server:
    with open(port_file + ".part", "w") as out:
        out.write("%d\n" % server.server_address[1])
    os.replace(port_file + ".part", port_file)
    server.serve_forever()
