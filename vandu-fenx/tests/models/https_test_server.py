"""A small HTTPS server on 127.0.0.1 for the download tests.

Usage: https_test_server.py CERT KEY LIFETIME_SECONDS [NAME=SIZE | NAME=@PATH]...

Prints "PORT <n>" once listening on a free port, then serves until killed or
until LIFETIME_SECONDS have passed. Routes:
  /vandu-fenx/v1/NAME   a file given on the command line: SIZE zero bytes,
                        or the contents of PATH
  /bytes/N              N bytes with a content-length
  /nolength/N           N bytes, no content-length (ends at close)
  /short/N/M            announces N bytes, sends M, closes
  /status/CODE          that status with a short body
  /redirect/K           K redirects, then /bytes/100
  /to-http              a redirect to a plain http:// address
  /stall/N              announces N bytes, sends 10, then sends nothing
"""
import http.server
import os
import ssl
import sys
import threading
import time

CHUNK = 1 << 16


class Handler(http.server.BaseHTTPRequestHandler):
    files = {}

    def log_message(self, *args):
        pass

    def send_zeros(self, count):
        block = b"\0" * CHUNK
        while count > 0:
            n = min(count, CHUNK)
            self.wfile.write(block[:n])
            count -= n

    def head(self, status, length=None, extra=()):
        self.send_response(status)
        if length is not None:
            self.send_header("Content-Length", str(length))
        for name, value in extra:
            self.send_header(name, value)
        self.end_headers()

    def do_GET(self):
        parts = self.path.strip("/").split("/")
        try:
            if self.path.startswith("/vandu-fenx/v1/") and parts[-1] in self.files:
                source = self.files[parts[-1]]
                if isinstance(source, int):
                    self.head(200, source)
                    self.send_zeros(source)
                else:
                    self.head(200, os.path.getsize(source))
                    with open(source, "rb") as f:
                        while True:
                            block = f.read(CHUNK)
                            if not block:
                                break
                            self.wfile.write(block)
            elif parts[0] == "bytes":
                self.head(200, int(parts[1]))
                self.send_zeros(int(parts[1]))
            elif parts[0] == "nolength":
                self.head(200)
                self.send_zeros(int(parts[1]))
            elif parts[0] == "short":
                self.head(200, int(parts[1]))
                self.send_zeros(int(parts[2]))
            elif parts[0] == "status":
                body = b"no such thing\n"
                self.head(int(parts[1]), len(body))
                self.wfile.write(body)
            elif parts[0] == "redirect":
                left = int(parts[1])
                target = "/redirect/%d" % (left - 1) if left > 1 else "/bytes/100"
                self.head(302, 0, [("Location", target)])
            elif parts[0] == "to-http":
                port = self.server.server_address[1]
                self.head(302, 0, [("Location", "http://127.0.0.1:%d/bytes/10" % port)])
            elif parts[0] == "stall":
                self.head(200, int(parts[1]))
                self.send_zeros(10)
                self.wfile.flush()
                time.sleep(3600)
            else:
                self.head(404, 0)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            pass
        self.close_connection = True


def main():
    cert, key, lifetime = sys.argv[1], sys.argv[2], float(sys.argv[3])
    for spec in sys.argv[4:]:
        name, source = spec.split("=", 1)
        Handler.files[name] = source[1:] if source.startswith("@") else int(source)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    # However the test ends, the server does not outlive its time budget.
    threading.Timer(lifetime, lambda: os._exit(0)).start()
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
