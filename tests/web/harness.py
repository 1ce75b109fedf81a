"""What the page's cases share: headless chromium with the page open, the
helpers a case uses as a person uses the page, and (from fixture.py) the
native programs' output to compare with. Imported once by browser.py, which
starts it; each case starts on the page freshly opened, with nothing kept.

    browser.py VELMODB_HTML NATIVE_BUILD_DIR OUT_DIR"""
import json
import os
import shutil
import time

import chromium
from fixture import *  # noqa: F401,F403

from selenium.webdriver.common.by import By  # noqa: F401 (for the cases)
from selenium.webdriver.common.keys import Keys  # noqa: F401 (for the cases)
from selenium.webdriver.support.ui import WebDriverWait

requests = chromium.Requests()
driver = chromium.start(downloads, requests)
wait = WebDriverWait(driver, 120, poll_frequency=0.05)
# A script that waits in the page (axe-core's run, a frame painted) has as long as any other wait.
driver.set_script_timeout(120)
by_id = lambda name: driver.find_element(By.ID, name)  # noqa: E731


def boards():
    return driver.execute_script(
        "return [...document.querySelectorAll('#boards .board')].map(b => [b.dataset.cells, b.dataset.category]);")


def wait_for(script, what):
    try:
        wait.until(lambda d: d.execute_script(script))
        return True
    except Exception:
        check(False, f"waited for {what}")
        return False


def idle():
    """Waits until the page has done all it was given; a check of what did not happen needs it."""
    return wait_for(IDLE, "the page to be idle")


def ready(name):
    """The control, once it is shown and enabled, as a person waits to see it before using it."""
    def usable(d):
        e = d.find_element(By.ID, name) if isinstance(name, str) else name
        return e if e.is_displayed() and e.is_enabled() and e.get_attribute("aria-disabled") != "true" else None
    return wait.until(usable)


def click(name):
    """A mouse click on the control where it rests: a click while the page still moves things
    (boards drawn, a note shown) may land on what took its place."""
    element = ready(name)
    driver.execute_async_script("""const [e, done] = arguments;
        let last = null;
        const step = () => { const r = JSON.stringify(e.getBoundingClientRect());
          if (r === last) done(); else { last = r; requestAnimationFrame(step); } };
        step();""", element)
    element.click()


def press(name, *keys):
    ready(name).send_keys(*keys)


def downloaded(name):
    """The bytes of a finished download, which is then removed, so that a later one of the name is not renamed."""
    target = os.path.join(downloads, name)
    try:
        wait.until(lambda d: os.path.exists(target) and not os.path.exists(target + ".crdownload"))
    except Exception:
        check(False, f"waited for the download of {name}")
        return b""
    with open(target, "rb") as f:
        data = f.read()
    os.remove(target)
    return data


def value_of(name):
    return driver.execute_script(f"return document.getElementById('{name}').value;")


def paste(name, text):
    """Text arriving at once, as a paste does, then the input event."""
    driver.execute_script("""const a = document.getElementById(arguments[0]);
        a.value = arguments[1]; a.dispatchEvent(new Event('input', {bubbles: true}));""", name, text)


def drop(*paths, before=None):
    """Files dropped on the page at once, as from a file manager; `before` runs once the browser
    holds them and before they are dropped (to take one away, say)."""
    driver.execute_script("""let i = document.getElementById('drop-source');
        if (!i) { i = document.createElement('input'); i.type = 'file'; i.id = 'drop-source'; i.hidden = true;
                  i.multiple = true; document.body.append(i); }
        i.value = '';""")
    by_id("drop-source").send_keys("\n".join(paths))
    if before:
        before()
    driver.execute_script("""const dt = new DataTransfer();
        for (const f of document.getElementById('drop-source').files) dt.items.add(f);
        document.dispatchEvent(new DragEvent('drop', {dataTransfer: dt, bubbles: true, cancelable: true}));""")


AXE = os.environ.get("VELMODB_AXE", "")
axe_source = open(AXE, encoding="utf-8").read() if AXE and os.path.exists(AXE) else None
AXE_RULES = ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "wcag22aa", "best-practice"]


def accessible(state):
    """axe-core's WCAG 2.2 AA and best-practice rules on the page as it is, light and dark."""
    if axe_source is None:
        return
    for scheme in ("light", "dark"):
        driver.execute_cdp_cmd("Emulation.setEmulatedMedia",
                               {"features": [{"name": "prefers-color-scheme", "value": scheme}]})
        if not driver.execute_script("return !!window.axe"):
            driver.execute_script(axe_source)
        found = driver.execute_async_script("""const done = arguments[arguments.length - 1];
            axe.run(document, {runOnly: {type: 'tag', values: arguments[0]}, resultTypes: ['violations']})
              .then(r => done(r.violations.map(v => `${v.id}: ${v.nodes.map(n => n.target.join(' ')).join(', ')}`)),
                    e => done([String(e)]));""", AXE_RULES)
        check(found == [], f"axe-core finds no violation {state}, {scheme}: {found}")
    driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": []})


def longest_frame_while(action):
    """The longest gap between animation frames while `action` runs: the page frozen for that long."""
    driver.execute_script("""window.velmoGap = 0; let last = performance.now();
        const tick = (t) => { window.velmoGap = Math.max(window.velmoGap, t - last); last = t;
          if (!window.velmoStop) requestAnimationFrame(tick); };
        window.velmoStop = false; requestAnimationFrame(tick);""")
    action()
    idle()
    # Two more frames: the last of the action's work painted.
    return driver.execute_async_script("""const done = arguments[arguments.length - 1];
        requestAnimationFrame(() => requestAnimationFrame(() => { window.velmoStop = true; done(window.velmoGap); }));""")


def still():
    """Waits until a frame is painted with nothing scrolling: the page as it comes to rest after a
    scroll, a focus moved or a size changed."""
    driver.execute_async_script("""const done = arguments[arguments.length - 1];
        const at = () => JSON.stringify([scrollX, scrollY, ...[...document.querySelectorAll('*')]
          .filter(e => e.scrollTop || e.scrollLeft).map(e => [e.scrollTop, e.scrollLeft])]);
        let last = null;
        const step = () => { const now = at(); if (now === last) done(); else { last = now; requestAnimationFrame(step); } };
        requestAnimationFrame(step);""")


def settled():
    """The page open and done with its first work: the kept work restored, or nothing to restore."""
    return wait_for(IDLE, "the page to open")


def fresh():
    """Every tab but one closed, nothing kept, the page opened anew."""
    for handle in driver.window_handles[1:]:
        driver.switch_to.window(handle)
        driver.close()
    driver.switch_to.window(driver.window_handles[0])
    driver.get("file://" + page)
    # Settled first: a save still due would keep the last case's work again as the page is left.
    settled()
    driver.execute_script("localStorage.clear(); sessionStorage.clear();")
    driver.refresh()
    settled()


def type_phrases():
    """PHRASES typed into the phrase box, and their three boards drawn."""
    area = by_id("phrases")
    area.click()
    area.send_keys(PHRASES)
    # Three boards show before the last line is whole: the whole text, and the page done with it.
    return wait_for(f"return document.getElementById('phrases').value === {json.dumps(PHRASES)}", "the typed phrases") \
        and wait_for("return document.querySelectorAll('#boards .board').length === 3", "three boards") and idle()


def viewport(width, height):
    """The page as a screen of exactly width x height CSS px shows it; viewport(None, None) undoes it."""
    if width is None:
        driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
    else:
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                               {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})
    # Laid out again at that size, and a frame painted.
    driver.execute_async_script("""const [w, done] = [arguments[0], arguments[arguments.length - 1]];
        const step = () => (w === null || innerWidth === w) ? requestAnimationFrame(() => requestAnimationFrame(done))
                                                            : requestAnimationFrame(step);
        step();""", width)


def scheme(name):
    """The system's light or dark setting; scheme(None) undoes it."""
    driver.execute_cdp_cmd("Emulation.setEmulatedMedia",
                           {"features": [] if name is None else [{"name": "prefers-color-scheme", "value": name}]})


def focused():
    """The focused element's id, or its tag and text; "body" where the focus was dropped to the page."""
    return driver.execute_script("""const a = document.activeElement;
        return !a || a === document.body ? 'body' : a.id || `${a.tagName.toLowerCase()}: ${a.textContent.slice(0, 40)}`;""")


def in_view(element):
    """Whether the whole element is on screen, and no scroll box hides its middle."""
    return driver.execute_script("""const e = arguments[0], r = e.getBoundingClientRect();
        return r.height > 0 && r.top >= 0 && r.left >= 0 && r.bottom <= innerHeight && r.right <= innerWidth &&
          e.contains(document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2));""", element)


def close():
    driver.quit()
    shutil.rmtree(work, ignore_errors=True)


def big_source(puzzles):
    """A source of many puzzles, about 76 bytes each, every one valid."""
    out = []
    for i in range(puzzles):
        word = "".join(chr(97 + (i // 26 ** k) % 26) for k in range(4))
        out.append(f"1**************\n2***{word}*{word}**\n3*On The Porch!\n4**************\n5Cat {i}\n")
    return "".join(out)


def let_go():
    """Waits, in a tab of the page, until the tabs closed have let go of their locks: only the open tabs' are held."""
    wait_for(f"return navigator.locks.query().then(s => s.held.length <= {len(driver.window_handles)})",
             "the closed tabs to let go")


def new_tab():
    """The page in a new tab of the same browser, now the current one; the handle of the one before."""
    before = driver.current_window_handle
    driver.switch_to.new_window("tab")
    driver.get("file://" + page)
    settled()
    return before
