#!/usr/bin/env python3
"""Serves the page of the browser build on 127.0.0.1.

    serve.py DIR [--port N] [--plain] [--ready-file FILE]

--plain leaves out the cross-origin isolation headers, as a plain static host would, so that
the page's service worker must supply them. Port 0 picks a free port; the chosen address is
printed on the first line (and written to --ready-file).
"""
import argparse
import functools
import http.server
import sys

TYPES = {
    ".wasm": "application/wasm",
    ".js": "text/javascript",
    ".webmanifest": "application/manifest+json",
    ".data": "application/octet-stream",
}


class Handler(http.server.SimpleHTTPRequestHandler):
    isolate = True
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}

    def end_headers(self):
        if self.isolate:
            self.send_header("Cross-Origin-Opener-Policy", "same-origin")
            self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, *args):
        pass


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("dir")
    p.add_argument("--port", type=int, default=8080)
    p.add_argument("--plain", action="store_true")
    p.add_argument("--ready-file")
    a = p.parse_args()
    handler = functools.partial(Handler, directory=a.dir)
    Handler.isolate = not a.plain
    server = http.server.ThreadingHTTPServer(("127.0.0.1", a.port), handler)
    address = f"http://127.0.0.1:{server.server_address[1]}/"
    print(address, flush=True)
    if a.ready_file:
        with open(a.ready_file, "w") as f:
            f.write(address)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
