"""A small client of Firefox's Marionette protocol, enough for the page's
tests: Debian packages no geckodriver. Each message is its length in decimal,
a colon and a JSON array: [0, id, command, parameters] asked, [1, id, error,
result] answered.

    browser = marionette.start(FIREFOX, PROFILE_DIR, prefs)
    browser.call("WebDriver:Navigate", url="file:///...")"""
import json
import os
import socket
import subprocess
import time

ELEMENT = "element-6066-11e4-a52e-4f735466cecf"


class Error(Exception):
    pass


class Browser:
    def __init__(self, process, sock, profile):
        self.process, self.sock, self.profile = process, sock, profile
        self.next_id = 0
        self.buffer = b""

    def _read(self):
        while b":" not in self.buffer:
            self._more()
        length, _, rest = self.buffer.partition(b":")
        self.buffer = rest
        while len(self.buffer) < int(length):
            self._more()
        message, self.buffer = self.buffer[:int(length)], self.buffer[int(length):]
        return json.loads(message)

    def _more(self):
        data = self.sock.recv(1 << 16)
        if not data:
            raise Error("Firefox closed the Marionette connection")
        self.buffer += data

    def call(self, command, **parameters):
        self.next_id += 1
        data = json.dumps([0, self.next_id, command, parameters]).encode()
        self.sock.sendall(b"%d:" % len(data) + data)
        while True:
            kind, id_, error, result = self._read()
            if kind == 1 and id_ == self.next_id:
                break
        if error:
            raise Error(f"{command}: {error.get('error')}: {error.get('message')}")
        return result.get("value") if isinstance(result, dict) and set(result) == {"value"} else result

    def script(self, body, *args, chrome=False):
        """A function body run in the page (or, chrome=True, in the browser itself); its return value, a
        promise's awaited. Elements go in and out as Element."""
        if chrome:
            self.call("Marionette:SetContext", value="chrome")
        try:
            value = self.call("WebDriver:ExecuteScript", script=body, args=[_out(a) for a in args])
        finally:
            if chrome:
                self.call("Marionette:SetContext", value="content")
        return _in(self, value)

    def find(self, css):
        return Element(self, self.call("WebDriver:FindElement", using="css selector", value=css)[ELEMENT])

    def quit(self):
        try:
            self.call("Marionette:Quit", flags=["eForceQuit"])
        except (Error, OSError):
            pass
        self.sock.close()
        try:
            self.process.wait(timeout=60)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


class Element:
    def __init__(self, browser, id_):
        self.browser, self.id = browser, id_

    def click(self):
        self.browser.call("WebDriver:ElementClick", id=self.id)

    def send_keys(self, text):
        self.browser.call("WebDriver:ElementSendKeys", id=self.id, text=text)


def _out(value):
    return {ELEMENT: value.id} if isinstance(value, Element) else value


def _in(browser, value):
    if isinstance(value, dict) and set(value) == {ELEMENT}:
        return Element(browser, value[ELEMENT])
    if isinstance(value, list):
        return [_in(browser, v) for v in value]
    return value


def start(firefox, profile, prefs):
    """A headless Firefox on a fresh profile holding `prefs`, its Marionette server on a free port,
    connected once the browser says which."""
    prefs = {**prefs, "marionette.port": 0}
    with open(os.path.join(profile, "user.js"), "w", encoding="utf-8") as f:
        for name, value in prefs.items():
            f.write(f"user_pref({json.dumps(name)}, {json.dumps(value)});\n")
    log = open(os.path.join(profile, "firefox.log"), "wb")
    process = subprocess.Popen([firefox, "--marionette", "--headless", "--no-remote", "-remote-allow-system-access",
                                "--profile", profile], stdout=log, stderr=subprocess.STDOUT)
    # The browser writes the port it took into the profile once its server listens.
    active = os.path.join(profile, "MarionetteActivePort")
    deadline = time.monotonic() + 120
    port = 0
    while not port:
        if process.poll() is not None or time.monotonic() > deadline:
            process.kill()
            raise Error(f"Firefox started no Marionette server (see {log.name})")
        time.sleep(0.05)
        try:
            with open(active, encoding="ascii") as f:
                port = int(f.read().strip() or 0)
        except (OSError, ValueError):
            pass
    sock = socket.create_connection(("127.0.0.1", port), timeout=300)
    browser = Browser(process, sock, profile)
    hello = browser._read()
    if hello.get("marionetteProtocol") != 3:
        raise Error(f"Marionette protocol {hello}")
    # A script that waits in the page has as long as any other wait of the tests.
    browser.call("WebDriver:NewSession", capabilities={"alwaysMatch": {"timeouts": {"script": 120000}}})
    return browser
