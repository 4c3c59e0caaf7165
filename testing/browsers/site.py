"""The test site: the pages of site/ (links of every kind, frames, a base
element; record.js in each notes what the page saw) and /many-N.html, a
page of N document links, served on 127.0.0.1, and on 127.0.0.2 and
127.0.0.3 for more sites: every address under 127/8 is the loopback on
Linux."""
import functools
import http.server
import os
import threading

PAGES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "site")


# The site the tests enable, a second one with the same host access that
# is never enabled, and a third that a test turns on and off as the user.
# Every address under 127/8 is the loopback on Linux.
ENABLED_HOST = "127.0.0.1"

OTHER_HOST = "127.0.0.2"

SWITCHED_HOST = "127.0.0.3"

HOSTS = (ENABLED_HOST, OTHER_HOST, SWITCHED_HOST)


def many_links(count):
    """A page of `count` Office document links, nothing else."""
    rows = "".join('<li><a href="file://fs01/share/Document%%20%d.docx">Document %d</a></li>\n' % (n, n)
                   for n in range(count))
    return ('<!doctype html><html lang="en"><head><meta charset="utf-8"><title>%d links</title></head>'
            '<body><ul>\n%s</ul></body></html>\n' % (count, rows))


class PageHandler(http.server.SimpleHTTPRequestHandler):
    """The pages of site/, and /many-N.html: N links."""

    def do_GET(self):
        if self.path.startswith("/many-") and self.path.endswith(".html"):
            body = self.server.many(int(self.path[len("/many-"):-len(".html")]))
            self.send_response(200)
            self.send_header("Content-Type", "text/html; charset=utf-8")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        super().do_GET()

    def end_headers(self):
        # Every load a fresh one, as a test or a figure expects.
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, *args):
        pass


class Site(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, host):
        super().__init__((host, 0), functools.partial(PageHandler, directory=PAGES))
        self.origin = "http://%s:%d" % (host, self.server_address[1])

    @functools.lru_cache(maxsize=None)
    def many(self, count):
        return many_links(count).encode()

    def url(self, path):
        return self.origin + "/" + path

    def __enter__(self):
        threading.Thread(target=self.serve_forever, daemon=True).start()
        return self

    def __exit__(self, *exc):
        self.shutdown()
        self.server_close()
