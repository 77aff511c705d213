#!/usr/bin/python3
"""Drives headless Chromium through the DevTools protocol over its debugging
pipe (file descriptors 3 and 4, messages ended by NUL), so that nothing but
Python's standard library is needed.

As a program, for the tests:

    devtools.py CHROMIUM PAGE < STEPS.json > RESULT.json

loads PAGE (a file path) in a fresh profile, runs the steps in order and
prints what happened. A step is one of
    {"eval": EXPRESSION}         its value (promises awaited) joins "values"
    {"click": SELECTOR}          a real mouse click on the element's middle,
                                 scrolled into view first
    {"focus": SELECTOR}          focuses the element
    {"key": "Enter"}             a real key press to the focused element
    {"type": TEXT}               text typed into the focused element
    {"wait": EXPRESSION}         waits up to ten seconds until it is true
The result: {"values": [...], "requests": [URLs the page asked for, its
own file left out], "exceptions": [uncaught script errors], "console":
[console and browser log texts, policy violations among them]}.

The benchmark imports Browser from here as well.
"""
import json
import os
import subprocess
import sys
import tempfile
import time


class Browser:
    def __init__(self, chromium, width=1280, height=800, extra_args=()):
        self.profile = tempfile.TemporaryDirectory(prefix="veltrano-chromium-")
        to_browser_r, self._to_browser = os.pipe()
        self._from_browser, from_browser_w = os.pipe()

        def child_fds():
            os.dup2(to_browser_r, 3)
            os.dup2(from_browser_w, 4)

        self.process = subprocess.Popen(
            [chromium, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             "--disable-extensions", "--remote-debugging-pipe", "--window-size=%d,%d" % (width, height),
             "--user-data-dir=" + self.profile.name, *extra_args, "about:blank"],
            pass_fds=(3, 4), preexec_fn=child_fds, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self._next_id = 0
        self._buffer = b""
        self.events = []
        target = self.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        self.session = self.call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]

    def close(self):
        try:
            self.call("Browser.close")
        except Exception:
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        os.close(self._to_browser)
        os.close(self._from_browser)
        self.profile.cleanup()

    def _read_message(self):
        while b"\0" not in self._buffer:
            chunk = os.read(self._from_browser, 1 << 20)
            if not chunk:
                raise RuntimeError("chromium closed its debugging pipe")
            self._buffer += chunk
        message, self._buffer = self._buffer.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, params=None, session=True):
        self._next_id += 1
        message = {"id": self._next_id, "method": method, "params": params or {}}
        if session and hasattr(self, "session"):
            message["sessionId"] = self.session
        os.write(self._to_browser, json.dumps(message).encode() + b"\0")
        while True:
            reply = self._read_message()
            if reply.get("id") == self._next_id:
                if "error" in reply:
                    raise RuntimeError("%s: %s" % (method, reply["error"]))
                return reply.get("result", {})
            if "method" in reply:
                self.events.append(reply)

    def wait_event(self, method, timeout=60):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for i, event in enumerate(self.events):
                if event["method"] == method:
                    return self.events.pop(i)
            self.events.append(self._read_message())
        raise TimeoutError(method)

    def evaluate(self, expression):
        reply = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                               "awaitPromise": True})
        if "exceptionDetails" in reply:
            raise RuntimeError("%s: %s" % (expression, reply["exceptionDetails"]))
        return reply["result"].get("value")

    def open(self, path):
        for domain in ("Page", "Runtime", "Network", "Log"):
            self.call(domain + ".enable")
        self.url = "file://" + os.path.abspath(path)
        self.call("Page.navigate", {"url": self.url})
        self.wait_event("Page.loadEventFired")

    def click(self, selector):
        box = self.evaluate("(() => { const e = document.querySelector(%s);"
                            " e.scrollIntoView({block: 'nearest', inline: 'nearest'});"
                            " const r = e.getBoundingClientRect();"
                            " return [r.left + r.width / 2, r.top + r.height / 2]; })()" % json.dumps(selector))
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", {"type": kind, "x": box[0], "y": box[1], "button": "left",
                                                   "clickCount": 1})

    def key(self, name):
        codes = {"Enter": 13, "Escape": 27, " ": 32}
        text = {"Enter": "\r", " ": " "}.get(name, "")
        self.call("Input.dispatchKeyEvent", {"type": "keyDown", "key": name, "code": name,
                                             "windowsVirtualKeyCode": codes[name], "text": text})
        self.call("Input.dispatchKeyEvent", {"type": "keyUp", "key": name, "code": name,
                                             "windowsVirtualKeyCode": codes[name]})

    def type(self, text):
        self.call("Input.insertText", {"text": text})

    def wait_until(self, expression, timeout=10):
        deadline = time.monotonic() + timeout
        while not self.evaluate(expression):
            if time.monotonic() > deadline:
                raise TimeoutError(expression)
            time.sleep(0.02)

    def report(self):
        """What the page did apart from the steps: its requests, errors and log."""
        self.call("Runtime.evaluate", {"expression": "0"})  # takes in the events sent so far
        requests, exceptions, console = [], [], []
        for event in self.events:
            params = event.get("params", {})
            # The navigation to the page itself is the one request of its loader.
            if event["method"] == "Network.requestWillBeSent" and params["requestId"] != params.get("loaderId"):
                requests.append(params["request"]["url"])
            elif event["method"] == "Runtime.exceptionThrown":
                exceptions.append(params["exceptionDetails"].get("exception", {}).get("description")
                                  or params["exceptionDetails"].get("text"))
            elif event["method"] == "Runtime.consoleAPICalled":
                console.append(" ".join(str(a.get("value", a.get("description"))) for a in params["args"]))
            elif event["method"] == "Log.entryAdded":
                console.append(params["entry"]["text"])
        return {"requests": requests, "exceptions": exceptions, "console": console}


def run_steps(chromium, page, steps):
    browser = Browser(chromium)
    try:
        browser.open(page)
        values = []
        for step in steps:
            if "eval" in step:
                values.append(browser.evaluate(step["eval"]))
            elif "click" in step:
                browser.click(step["click"])
            elif "focus" in step:
                browser.evaluate("document.querySelector(%s).focus()" % json.dumps(step["focus"]))
            elif "key" in step:
                browser.key(step["key"])
            elif "type" in step:
                browser.type(step["type"])
            elif "wait" in step:
                browser.wait_until(step["wait"])
            else:
                raise ValueError("unknown step %r" % step)
        result = browser.report()
        result["values"] = values
        return result
    finally:
        browser.close()


if __name__ == "__main__":
    json.dump(run_steps(sys.argv[1], sys.argv[2], json.load(sys.stdin)), sys.stdout)
