"""Headless Debian chromium driven by chromedriver, for the page's tests and
its benchmark, with every request the browser makes sent to a listener of
ours, so that the page's promise to make none can be checked."""
import os
import shutil
import socket
import threading


# The browser's own update service, which no flag of this chromium turns off
# entirely; anything else that reaches the listener came from a page.
# (gvt1.com is the download host of those updates.)
BROWSER_SERVICES = ("update.googleapis.com", "clients2.google.com", "accounts.google.com", ".gvt1.com")


class Requests:
    """A proxy that remembers every request sent to it and answers none,
    but for the files it is given to serve, as a static web server would."""

    def from_pages(self):
        return [r for r in self.seen if not any(host in r for host in BROWSER_SERVICES)]

    def __init__(self):
        self.seen = []
        self.files = {}  # URL path to bytes
        self.served = []
        self.server = socket.socket()
        self.server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.server.bind(("127.0.0.1", 0))
        self.server.listen(16)
        self.port = self.server.getsockname()[1]
        threading.Thread(target=self._serve, daemon=True).start()

    def _serve(self):
        while True:
            try:
                conn, _ = self.server.accept()
            except OSError:
                return
            conn.settimeout(2)
            try:
                request = conn.recv(4096).split(b"\r\n", 1)[0].decode("latin-1")
                words = request.split(" ")
                path = "/" + words[1].split("/", 3)[3] if len(words) > 1 and words[1].count("/") >= 3 else None
                if words[0] == "GET" and words[1].startswith("http://127.0.0.1:") and path in self.files:
                    body = self.files[path]
                    conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
                                 b"Content-Length: %d\r\nConnection: close\r\n\r\n" % len(body) + body)
                    self.served.append(request)
                else:
                    self.seen.append(request)
            except OSError:
                self.seen.append("(a connection)")
            conn.close()


def find_chromium():
    for name in (os.environ.get("VELMODB_CHROMIUM"), "chromium", "chromium-browser", "google-chrome"):
        if name and shutil.which(name):
            return shutil.which(name)
    return None


def start(downloads, requests):
    """A headless chromium whose every request, loopback included, goes to `requests`."""
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service

    options = webdriver.ChromeOptions()
    options.binary_location = find_chromium()
    # The browser's own calls home (time, updates, sign-in) are turned off, so
    # that whatever reaches the listener came from the page.
    for flag in ("--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--disable-features=Translate,MediaRouter,OptimizationHints,NetworkTimeServiceQuerying,"
                 "AutofillServerCommunication,CertificateTransparencyComponentUpdater,SigninInterceptBubble,"
                 "DIPS,InterestFeedContentSuggestions,PrivacySandboxSettings4",
                 "--disable-domain-reliability", "--no-pings", "--disable-client-side-phishing-detection",
                 "--disable-default-apps", "--disable-extensions", "--no-service-autorun", "--password-store=basic",
                 "--use-mock-keychain", "--disable-breakpad", "--disable-field-trial-config",
                 "--google-base-url=http://127.0.0.1:9", "--gaia-url=http://127.0.0.1:9",
                 "--lso-url=http://127.0.0.1:9", "--sync-url=http://127.0.0.1:9",
                 "--variations-server-url=http://127.0.0.1:9", "--disable-dev-shm-usage",
                 f"--proxy-server=http://127.0.0.1:{requests.port}", "--proxy-bypass-list=<-loopback>",
                 "--window-size=1280,900", "--allow-file-access-from-files"):
        options.add_argument(flag)
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # chromium refuses to start as root without it
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    options.add_experimental_option("prefs", {"download.default_directory": downloads,
                                              "download.prompt_for_download": False})
    driver = webdriver.Chrome(service=Service(shutil.which("chromedriver")), options=options)
    driver.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads})
    return driver
