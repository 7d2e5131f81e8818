#!/usr/bin/env python3
"""A small HTTPS server for the tests of the program's requests, on 127.0.0.1 only.

    https_test_server.py FOLDER

Makes a certificate for 127.0.0.1 with openssl (FOLDER/cert.pem, which the tests trust),
listens on a free port and writes it to FOLDER/port once it answers. Every request is
recorded as FOLDER/request-N.json (method, path, query, headers) and FOLDER/request-N.body,
and FOLDER/request-N.answered is made once its stall is over, before its answer goes out.
The answer is what FOLDER/answer.json says when the request arrives:
    status   HTTP status (200)
    body     a file in FOLDER whose bytes are the body
    fill     else a body of this many "x" bytes (0)
    stall    seconds to wait before answering (0)
The server ends by itself after a minute, or as soon as the process that started it ends.
"""

import http.server
import json
import os
import ssl
import subprocess
import sys
import threading
import time
import urllib.parse

LIFETIME_SECONDS = 60


def make_certificate(folder):
    cert = os.path.join(folder, "cert.pem")
    key = os.path.join(folder, "key.pem")
    subprocess.run(
        ["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
         "-nodes", "-keyout", key, "-out", cert, "-days", "2", "-subj", "/CN=127.0.0.1",
         "-addext", "subjectAltName=IP:127.0.0.1"],
        check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return cert, key


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    counter = 0
    counter_lock = threading.Lock()

    def log_message(self, *args):
        pass

    def answer_settings(self):
        try:
            with open(os.path.join(self.server.folder, "answer.json")) as f:
                return json.load(f)
        except (OSError, ValueError):
            return {}

    def record(self, body):
        with Handler.counter_lock:
            Handler.counter += 1
            number = Handler.counter
        url = urllib.parse.urlsplit(self.path)
        base = os.path.join(self.server.folder, "request-%d" % number)
        with open(base + ".body", "wb") as f:
            f.write(body)
        # The JSON file last: once it is there, the request is recorded whole.
        with open(base + ".json.part", "w") as f:
            json.dump({"method": self.command, "path": url.path, "query": url.query,
                       "headers": {k.lower(): v for k, v in self.headers.items()}}, f)
        os.rename(base + ".json.part", base + ".json")
        return base

    def handle_request(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length > 0 else b""
        base = self.record(body)
        settings = self.answer_settings()
        stall = float(settings.get("stall", 0))
        if stall > 0:
            time.sleep(stall)
        open(base + ".answered", "w").close()
        status = int(settings.get("status", 200))
        try:
            self.send_response(status)
            if "body" in settings:
                with open(os.path.join(self.server.folder, settings["body"]), "rb") as f:
                    data = f.read()
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                self.wfile.write(data)
            else:
                fill = int(settings.get("fill", 0))
                self.send_header("Content-Length", str(fill))
                self.end_headers()
                chunk = b"x" * 65536
                left = fill
                while left > 0:
                    self.wfile.write(chunk[:min(left, len(chunk))])
                    left -= min(left, len(chunk))
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            pass

    def do_GET(self):
        self.handle_request()

    def do_POST(self):
        self.handle_request()


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True


def main():
    folder = sys.argv[1]
    cert, key = make_certificate(folder)
    server = Server(("127.0.0.1", 0), Handler)
    server.folder = folder
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    parent = os.getppid()

    def watch():
        end = time.monotonic() + LIFETIME_SECONDS
        while time.monotonic() < end and os.getppid() == parent:
            time.sleep(0.2)
        os._exit(0)

    threading.Thread(target=watch, daemon=True).start()
    port_file = os.path.join(folder, "port")
    with open(port_file + ".part", "w") as f:
        f.write(str(server.server_address[1]))
    os.rename(port_file + ".part", port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()
