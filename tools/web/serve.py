#!/usr/bin/env python3
"""Serves the browser build's folder over HTTP, for ./run --web and the
browser test.

    serve.py FOLDER [--port N] [--lan]

Binds 127.0.0.1 (this machine only) unless --lan is given, which binds every
address so that a phone on the same network can open the game; prints the
address(es) to open. Port 0 picks a free port. Serves files only from FOLDER
(no listings), with the WebAssembly type the browser needs and no caching, so
a rebuilt game is what the next reload gets."""
import argparse
import functools
import http.server
import os
import socket
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript",
                      ".data": "application/octet-stream", ".html": "text/html; charset=utf-8"}

    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        self.send_header("X-Content-Type-Options", "nosniff")
        super().end_headers()

    def list_directory(self, path):
        self.send_error(404, "Not found")
        return None

    def log_message(self, format, *args):
        if os.environ.get("ISH_SERVE_QUIET") != "1":
            super().log_message(format, *args)


def lan_addresses():
    """This machine's addresses that a phone on its network could reach."""
    found = set()
    try:
        for info in socket.getaddrinfo(socket.gethostname(), None, socket.AF_INET):
            found.add(info[4][0])
    except OSError:
        pass
    return sorted(a for a in found if not a.startswith("127."))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder")
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("--lan", action="store_true", help="also serve to other machines on the network")
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.folder, "index.html")):
        sys.exit(f"serve.py: {args.folder}: no index.html there (build the web version first)")
    handler = functools.partial(Handler, directory=args.folder)
    host = "0.0.0.0" if args.lan else "127.0.0.1"
    try:
        server = http.server.ThreadingHTTPServer((host, args.port), handler)
    except OSError as e:
        sys.exit(f"serve.py: cannot listen on {host}:{args.port}: {e.strerror}")
    port = server.server_address[1]
    print(f"Ironshift is served at http://127.0.0.1:{port}/", flush=True)
    if args.lan:
        for address in lan_addresses():
            print(f"  on this network: http://{address}:{port}/", flush=True)
    print("Ctrl-C stops the server.", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
