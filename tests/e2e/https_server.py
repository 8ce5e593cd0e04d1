#!/usr/bin/env python3
"""A local HTTPS server for the online update tests.

https_server.py ROOT CERT KEY PORT_FILE [PLAIN_PORT_FILE]

Serves the files under ROOT over HTTPS on a free port of 127.0.0.1 and writes the port to
PORT_FILE once it listens. Paths with these prefixes misbehave on purpose:
  /redirect-http/REST  answers 302 to plain http://127.0.0.1:<plain port>/REST
  /redirect-https/REST answers 302 to /REST on this server
  /redirect-other/REST answers 302 to https://localhost:<this port>/REST (another host name)
  /drip/REST           sends REST one byte every half second
  /stall/REST          sends the headers and a few bytes of REST, then nothing
  /broken/REST         sends the headers and half of REST, then closes the connection
  /short/REST          announces and sends only the first half of REST (a whole transfer of a
                       cut file)
With PLAIN_PORT_FILE it also serves ROOT over plain HTTP and writes that port there.
"""
import http.server
import os
import ssl
import sys
import threading
import time

root, cert, key, port_file = sys.argv[1:5]
plain_port_file = sys.argv[5] if len(sys.argv) > 5 else None
plain_port = [0]


class Handler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=root, **kwargs)

    def log_message(self, *args):
        pass

    def body(self, rest):
        with open(os.path.join(root, rest.lstrip("/")), "rb") as f:
            return f.read()

    def do_GET(self):
        if self.path.startswith("/redirect-http/"):
            self.send_response(302)
            self.send_header("Location", "http://127.0.0.1:%d/%s" % (plain_port[0], self.path[len("/redirect-http/"):]))
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif self.path.startswith("/redirect-other/"):
            self.send_response(302)
            self.send_header("Location", "https://localhost:%d/%s" % (self.server.server_address[1], self.path[len("/redirect-other/"):]))
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif self.path.startswith("/drip/"):
            data = self.body(self.path.split("/", 2)[2])
            self.send_response(200)
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            for i in range(len(data)):
                self.wfile.write(data[i:i + 1])
                self.wfile.flush()
                time.sleep(0.5)
            self.close_connection = True
        elif self.path.startswith("/redirect-https/"):
            self.send_response(302)
            self.send_header("Location", "/" + self.path[len("/redirect-https/"):])
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif self.path.startswith("/short/"):
            data = self.body(self.path.split("/", 2)[2])
            data = data[: len(data) // 2]
            self.send_response(200)
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)
        elif self.path.startswith("/stall/") or self.path.startswith("/broken/"):
            stall = self.path.startswith("/stall/")
            data = self.body(self.path.split("/", 2)[2])
            self.send_response(200)
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data[: 16 if stall else len(data) // 2])
            self.wfile.flush()
            if stall:
                time.sleep(600)
            self.close_connection = True
        else:
            super().do_GET()


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True


if plain_port_file:
    plain = Server(("127.0.0.1", 0), Handler)
    plain_port[0] = plain.server_address[1]
    threading.Thread(target=plain.serve_forever, daemon=True).start()
    with open(plain_port_file + ".tmp", "w") as f:
        f.write(str(plain_port[0]))
    os.rename(plain_port_file + ".tmp", plain_port_file)

server = Server(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
with open(port_file + ".tmp", "w") as f:
    f.write(str(server.server_address[1]))
os.rename(port_file + ".tmp", port_file)
server.serve_forever()
