#!/usr/bin/env python3
"""Loopback HTTPS server for the updater tests.

Serves the files of --root. Special paths:
  /truncated/<name>      announces the file's full length, sends half, closes
  /to-http/<name>        redirects to the same file over plain http
  /slow/<name>           waits five seconds before answering
  /trickle-once/<name>   the first time: announces the full length, then sends
                         one byte every 0.2 s for as long as the client stays;
                         every later time: the file at once
  /paced/<name>          sends the file steadily at 8 KiB a second
Writes its port to --port-file once it listens.
"""
import argparse
import http.server
import os
import ssl
import threading
import time


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        root = self.server.root
        path = self.path.split("?", 1)[0]
        mode = ""
        for prefix in ("/truncated/", "/to-http/", "/slow/", "/trickle-once/", "/paced/"):
            if path.startswith(prefix):
                mode, path = prefix.strip("/"), "/" + path[len(prefix):]
        file = os.path.join(root, os.path.basename(path))
        if mode == "to-http":
            self.send_response(302)
            self.send_header("Location", "http://127.0.0.1:%d%s" % (self.server.server_port, path))
            self.end_headers()
            return
        if not os.path.isfile(file):
            self.send_error(404)
            return
        if mode == "slow":
            time.sleep(5)
        with open(file, "rb") as f:
            body = f.read()
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if mode == "truncated":
            self.wfile.write(body[: len(body) // 2])
            self.wfile.flush()
            self.close_connection = True
            return
        if mode == "trickle-once" and self.server.first_time(path):
            self.send_slowly(body, 1, 0.2)
            return
        if mode == "paced":
            self.send_slowly(body, 1024, 1 / 8)
            return
        self.wfile.write(body)

    def send_slowly(self, body, size, pause):
        self.close_connection = True
        try:
            for at in range(0, len(body), size):
                self.wfile.write(body[at : at + size])
                self.wfile.flush()
                time.sleep(pause)
        except (OSError, ssl.SSLError):
            pass  # the client gave up


class Server(http.server.ThreadingHTTPServer):
    def __init__(self, *args):
        super().__init__(*args)
        self.seen = set()
        self.lock = threading.Lock()

    def first_time(self, path):
        with self.lock:
            first = path not in self.seen
            self.seen.add(path)
            return first


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--port-file", required=True)
    args = parser.parse_args()
    server = Server(("127.0.0.1", 0), Handler)
    server.root = args.root
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    tmp = args.port_file + ".tmp"
    with open(tmp, "w") as f:
        f.write(str(server.server_port))
    os.rename(tmp, args.port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()
