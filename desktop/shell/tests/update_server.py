#!/usr/bin/env python3
"""Loopback HTTPS server for the updater tests.

Serves the files of --root. Special paths:
  /truncated/<name>      announces the file's full length, sends half, closes
  /to-http/<name>        redirects to the same file over plain http
  /slow/<name>           waits five seconds before answering
Writes its port to --port-file once it listens.
"""
import argparse
import http.server
import os
import ssl
import time


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        root = self.server.root
        path = self.path.split("?", 1)[0]
        mode = ""
        for prefix in ("/truncated/", "/to-http/", "/slow/"):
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
        self.wfile.write(body)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--port-file", required=True)
    args = parser.parse_args()
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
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
