#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The local TLS servers of the Windows tests, on 127.0.0.1.

  tls_servers.py start FOLDER CERTIFICATES  starts them in the background and
      writes FOLDER/ports ("<name> <port>" lines) once they listen;
  tls_servers.py stop FOLDER                stops them.

One server a certificate chain of CERTIFICATES (see tls/README.md):
"trusted" (localhost.pem), "elsewhere" (elsewhere.pem), "untrusted"
(untrusted.pem), "untrusted-alone" (untrusted-leaf.pem), "intermediate"
(intermediate-chain.pem), "intermediate-unsent" (intermediate-leaf.pem),
"stranger" (stranger-chain.pem).
Each reads a request up to its empty line and answers it as HTTP/1.1 with
"Connection: close": for /big with a body of 1 MiB of a counting pattern,
else with "you asked for <request line>"; then it ends the TLS session
(close_notify) and the connection at once. And "plain", a server without TLS that
answers whatever comes first with an error page, as a web server does the
handshake of a client that took it for an https server.

And "front", where a test program asks for a TLS listener in front of a
plain server of its own, since Schannel has no server side under Wine: it
sends "front <plain port> <certificate size> <key size>" and a newline, the
certificate and the key in PEM, and reads back the listener's port and a
newline. The listener takes each connection's handshake with that identity,
then passes the bytes each way between it and a connection of its own to
the plain port; it goes when the program closes its connection.

They stop on their own after ten minutes, should no one stop them."""

import os
import select
import signal
import socket
import ssl
import sys
import tempfile
import threading
import time

# Each server's name, the chain it sends and its key.
SERVERS = {
    "trusted": ("localhost", "localhost"),
    "elsewhere": ("elsewhere", "elsewhere"),
    "untrusted": ("untrusted", "untrusted"),
    "untrusted-alone": ("untrusted-leaf", "untrusted"),
    "intermediate": ("intermediate-chain", "localhost"),
    "intermediate-unsent": ("intermediate-leaf", "localhost"),
    "stranger": ("stranger-chain", "localhost"),
}
LIFETIME_SECONDS = 600
BIG_SIZE = 1 << 20
LONGEST_REQUEST = 64 * 1024


def big_body():
    pattern = bytes(range(256))
    return (pattern * (BIG_SIZE // len(pattern)))[:BIG_SIZE]


def answer(connection, context):
    try:
        with context.wrap_socket(connection, server_side=True) as tls:
            request = b""
            while b"\r\n\r\n" not in request and len(request) < LONGEST_REQUEST:
                piece = tls.recv(4096)
                if not piece:
                    return
                request += piece
            line = request.split(b"\r\n", 1)[0]
            path = line.split(b" ")[1] if line.count(b" ") >= 2 else b"/"
            body = big_body() if path == b"/big" else b"you asked for " + line
            tls.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\nConnection: close\r\n\r\n"
                        % len(body) + body)
            # close_notify, then the connection's end, without waiting for
            # the client's close_notify, as web servers end a session.
            tls.setblocking(False)
            try:
                tls.unwrap()
            except ssl.SSLWantReadError:
                pass
    except (OSError, ssl.SSLError):
        # A client that refuses the certificate ends the handshake: that is
        # what the tests of refusals want.
        pass


def answer_plainly(connection):
    with connection:
        connection.recv(4096)
        connection.sendall(b"HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n")


def read_exactly(connection, size):
    data = b""
    while len(data) < size:
        piece = connection.recv(size - len(data))
        if not piece:
            raise OSError("the test program went away")
        data += piece
    return data


def end_tls(tls):
    """close_notify without waiting for the client's, then the end."""
    try:
        tls.setblocking(False)
        tls.unwrap()
    except (OSError, ssl.SSLError):
        pass


def relay(connection, context, plain_port):
    try:
        tls = context.wrap_socket(connection, server_side=True)
    except (OSError, ssl.SSLError):
        connection.close()
        return
    try:
        plain = socket.create_connection(("127.0.0.1", plain_port))
    except OSError:
        tls.close()
        return
    with tls, plain:
        client_ended = False
        while True:
            if tls.pending() == 0:
                readable, _, _ = select.select([plain] + ([] if client_ended else [tls]), [], [])
            else:
                readable = [tls]
            try:
                if tls in readable:
                    data = tls.recv(65536)
                    if data:
                        plain.sendall(data)
                    else:
                        client_ended = True
                        plain.shutdown(socket.SHUT_WR)
                if plain in readable:
                    data = plain.recv(65536)
                    if not data:
                        end_tls(tls)
                        return
                    tls.sendall(data)
            except (OSError, ssl.SSLError):
                return


def front(control):
    """One test server's TLS listener, for as long as its program wants it."""
    with control:
        header = b""
        while not header.endswith(b"\n"):
            piece = control.recv(1)
            if not piece:
                return
            header += piece
        _, plain_port, certificate_size, key_size = header.split()
        certificate = read_exactly(control, int(certificate_size))
        key = read_exactly(control, int(key_size))
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        with tempfile.TemporaryDirectory() as folder:
            for name, pem in (("certificate.pem", certificate), ("key.pem", key)):
                with open(os.path.join(folder, name), "wb") as out:
                    out.write(pem)
            context.load_cert_chain(os.path.join(folder, "certificate.pem"),
                                    os.path.join(folder, "key.pem"))
        listener = socket.socket()
        listener.bind(("127.0.0.1", 0))
        listener.listen(16)
        control.sendall(b"%d\n" % listener.getsockname()[1])
        with listener:
            while True:
                readable, _, _ = select.select([listener, control], [], [])
                if control in readable and not control.recv(1):
                    return
                if listener in readable:
                    connection, _ = listener.accept()
                    threading.Thread(target=relay, args=(connection, context, int(plain_port)),
                                     daemon=True).start()


def serve_fronts(listener):
    while True:
        control, _ = listener.accept()
        threading.Thread(target=front, args=(control,), daemon=True).start()


def serve(listener, context):
    while True:
        connection, _ = listener.accept()
        if context:
            threading.Thread(target=answer, args=(connection, context), daemon=True).start()
        else:
            answer_plainly(connection)


def run(folder, certificates):
    ports = []
    for name, files in list(SERVERS.items()) + [("plain", None)]:
        context = None
        if files:
            context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            chain, key = files
            context.load_cert_chain(os.path.join(certificates, chain + ".pem"),
                                    os.path.join(certificates, key + ".key"))
        listener = socket.socket()
        listener.bind(("127.0.0.1", 0))
        listener.listen(16)
        ports.append("%s %d\n" % (name, listener.getsockname()[1]))
        threading.Thread(target=serve, args=(listener, context), daemon=True).start()
    fronts = socket.socket()
    fronts.bind(("127.0.0.1", 0))
    fronts.listen(64)
    ports.append("front %d\n" % fronts.getsockname()[1])
    threading.Thread(target=serve_fronts, args=(fronts,), daemon=True).start()
    with open(os.path.join(folder, "ports.new"), "w") as out:
        out.writelines(ports)
    os.replace(os.path.join(folder, "ports.new"), os.path.join(folder, "ports"))
    time.sleep(LIFETIME_SECONDS)


def start(folder, certificates):
    os.makedirs(folder, exist_ok=True)
    for stale in ("ports", "pid"):
        if os.path.exists(os.path.join(folder, stale)):
            os.remove(os.path.join(folder, stale))
    child = os.fork()
    if child == 0:
        os.setsid()
        devnull = os.open(os.devnull, os.O_RDWR)
        for fd in (0, 1, 2):
            os.dup2(devnull, fd)
        try:
            run(folder, certificates)
        finally:
            os._exit(0)
    with open(os.path.join(folder, "pid"), "w") as out:
        out.write("%d\n" % child)
    deadline = time.monotonic() + 10
    while not os.path.exists(os.path.join(folder, "ports")):
        if time.monotonic() > deadline or os.waitpid(child, os.WNOHANG)[0] != 0:
            sys.exit("tls_servers: the servers did not start")
        time.sleep(0.05)
    print(open(os.path.join(folder, "ports")).read(), end="")


def stop(folder):
    try:
        pid = int(open(os.path.join(folder, "pid")).read())
    except (OSError, ValueError):
        return
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        pass
    os.remove(os.path.join(folder, "pid"))


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "start":
        start(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 3 and sys.argv[1] == "stop":
        stop(sys.argv[2])
    else:
        sys.exit(__doc__)
