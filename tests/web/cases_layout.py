"""The page's layout: screenshots narrow and wide, light and dark, with no
sideways scrolling and every target at least 24 px square; the boards beside
the phrases; focus rings, field borders and the focus after each action."""
import re

from selenium.webdriver.common.action_chains import ActionChains

from harness import *  # noqa: F401,F403


def screenshots():
    type_phrases()
    click("build")
    wait_for("return !document.getElementById('download').hidden", "the build")
    for name in ("light", "dark"):
        scheme(name)
        for width, height in ((320, 1100), (360, 740), (1280, 800), (1920, 1080)):
            viewport(width, height)
            driver.execute_script("window.scrollTo(0, 0);")
            still()
            overflow = driver.execute_script("return document.documentElement.scrollWidth > "
                                             "document.documentElement.clientWidth;")
            check(not overflow, f"no sideways scrolling at {width} px")
            small = driver.execute_script("""return [...document.querySelectorAll('button, input, select, a[href]')]
                .filter(e => e.offsetParent !== null).map(e => [e.id || e.textContent.slice(0, 20), e.getBoundingClientRect()])
                .filter(([, r]) => r.width < 24 || r.height < 24).map(([n, r]) => `${n} ${r.width.toFixed(0)}x${r.height.toFixed(0)}`);""")
            check(small == [], f"every target at least 24 x 24 px at {width} px: {small}")
            driver.save_screenshot(os.path.join(out, f"velmodb-{name}-{width}.png"))
    print(f"     screenshots in {out}")
    scheme(None)
    viewport(None, None)


def boards_beside_phrases():
    """At 1280 x 800 the board of the line being typed is in view beside the phrases, its page
    turned to and its box scrolled to it, the page itself not scrolled away."""
    viewport(1280, 800)
    try:
        paste("phrases", "".join(f"Cat {i} | Word {i} of many\n" for i in range(1, 41)))
        wait_for("return /of 40$/.test(document.getElementById('boards-range').textContent)", "40 boards")
        idle()
        area = by_id("phrases")
        area.click()
        area.send_keys(Keys.CONTROL, Keys.END)
        area.send_keys("Sea | North Sea")
        wait_for("return !!document.querySelector('#boards .board[data-category=\"Sea\"]')", "the typed line's board")
        idle()
        still()
        sea = driver.find_element(By.CSS_SELECTOR, "#boards .board[data-category='Sea']")
        check(in_view(sea) and in_view(area), "the board of the 41st line is in view beside the phrase box")
        check(by_id("boards-range").text == "Puzzles 25 to 41 of 41", f"on its page: {by_id('boards-range').text!r}")
        # Back on an earlier line, its board again.
        driver.execute_script("const a = document.getElementById('phrases'); a.setSelectionRange(3, 3);")
        area.send_keys(Keys.ARROW_RIGHT)
        wait_for("return !!document.querySelector('#boards .board[data-category=\"Cat 1\"]')", "the first line's board")
        idle()
        still()
        first = driver.find_element(By.CSS_SELECTOR, "#boards .board[data-category='Cat 1']")
        check(in_view(first) and in_view(area), "and the first line's board, once the caret is back on it")
    finally:
        viewport(None, None)


def boards_on_a_phone():
    """On a phone the boards are under the phrases, one link away, and one link brings the author
    back to the caret where it was."""
    viewport(360, 740)
    try:
        type_phrases()
        idle()
        caret = driver.execute_script("return document.getElementById('phrases').selectionStart;")
        click("to-boards")
        still()
        board = driver.find_element(By.CSS_SELECTOR, "#boards .board")
        check(in_view(board), "See the boards brings them into view")
        click("to-phrases")
        still()
        check(focused() == "phrases" and in_view(by_id("phrases")) and caret ==
              driver.execute_script("return document.getElementById('phrases').selectionStart;"),
              f"Back to the phrases puts the focus on the caret where it was ({focused()})")
    finally:
        viewport(None, None)


def contrast(a, b):
    """WCAG's contrast ratio of two computed colours, rgb(r, g, b)."""
    def luminance(colour):
        channels = [int(c) / 255 for c in re.findall(r"\d+", colour)[:3]]
        r, g, b = (c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4 for c in channels)
        return 0.2126 * r + 0.7152 * g + 0.0722 * b
    high, low = sorted((luminance(a), luminance(b)), reverse=True)
    return (high + 0.05) / (low + 0.05)


def field_contrast():
    """Every text field's border at least 3:1 against the panel it sits on and its own background,
    from the computed styles, light and dark."""
    for name in ("light", "dark"):
        scheme(name)
        fields = driver.execute_script("""const paint = (e) => {
              for (; e; e = e.parentElement) {
                const c = getComputedStyle(e).backgroundColor;
                if (c !== 'transparent' && !/^rgba\\(.*, 0\\)$/.test(c)) return c;
              }
              return 'rgb(255, 255, 255)';
            };
            return [...document.querySelectorAll('textarea, input[type=text], select')].map(f => {
              const s = getComputedStyle(f);
              return [f.id, ['Top', 'Right', 'Bottom', 'Left'].map(side => s[`border${side}Color`]), paint(f),
                      paint(f.parentElement)];
            });""")
        for field, sides, own, panel in fields:
            ratio = min(contrast(side, against) for side in sides for against in (own, panel))
            check(ratio >= 3, f"#{field}'s border {ratio:.2f}:1 against the panel and the field, {name}")
    scheme(None)


def ring():
    """The focused element's focus ring as styled, and the screenshot's colour in the middle of the
    ring's band on each side of it: top, right, bottom, left."""
    shot = driver.get_screenshot_as_base64()
    return driver.execute_async_script("""const done = arguments[arguments.length - 1];
        const e = document.activeElement, s = getComputedStyle(e), r = e.getBoundingClientRect();
        const d = parseFloat(s.outlineOffset) + parseFloat(s.outlineWidth) / 2;
        const img = new Image();
        img.onload = () => {
          const c = document.createElement('canvas');
          c.width = img.width;
          c.height = img.height;
          const g = c.getContext('2d', {willReadFrequently: true});
          g.drawImage(img, 0, 0);
          const at = (x, y) => [...g.getImageData(Math.floor(x), Math.floor(y), 1, 1).data.slice(0, 3)];
          const x = r.left + r.width / 2, y = r.top + r.height / 2;
          done([s.outlineColor.match(/\\d+/g).slice(0, 3).map(Number),
                [at(x, r.top - d), at(r.right + d, y), at(x, r.bottom + d), at(r.left - d, y)]]);
        };
        img.src = 'data:image/png;base64,' + arguments[0];""", shot)


def tab_until(selector, most=12):
    """Tab pressed until the focus is in `selector`; whether it got there."""
    for _ in range(most):
        if driver.execute_script(f"return !!document.activeElement.closest({selector!r});"):
            return True
        ActionChains(driver).send_keys(Keys.TAB).perform()
    return False


def rings_unclipped():
    """The focus ring shows whole on all four sides in the screenshot, in the scroll boxes too: a
    refused line, a board beside the phrases, the phrase box, the last of 60 diagnostics."""
    def diagnostics():
        paste("source", "".join(f"// {i}\n7\n" for i in range(60)))
        wait_for("return document.querySelectorAll('#diagnostics li').length === 60", "60 diagnostics")
        idle()

    viewport(1280, 800)
    try:
        type_phrases()
        cases = (
            ("a refused line", None, "phrases", "#phrase-errors", None),
            ("a board", None, "phrases", "#boards", None),
            ("the phrase box", None, "phrases", "#phrases", None),
            ("the last diagnostic", diagnostics, "source", "#diagnostics", Keys.END),
        )
        for what, setup, start, where, key in cases:
            if setup:
                setup()
            by_id(start).click()
            if not tab_until(where):
                check(False, f"Tab reaches {what}")
                continue
            if key:
                ActionChains(driver).send_keys(key).perform()
            still()
            colour, sides = ring()
            off = [i for i, side in enumerate(sides) if max(abs(a - b) for a, b in zip(side, colour)) > 48]
            check(off == [], f"the focus ring of {what} shows on every side {sides} (ring {colour})")
    finally:
        viewport(None, None)


def text_follows_text_size():
    """Every text grows with the browser's text size, set from 16 px to 32, with no sideways
    scrolling: no size is fixed in px."""
    sizes = lambda: driver.execute_script("""return [...document.querySelectorAll('body *')]
        .filter(e => e.matches('textarea, input, select, button') ||
                     [...e.childNodes].some(n => n.nodeType === 3 && n.textContent.trim()))
        .map(e => [e.id || `${e.tagName.toLowerCase()}.${e.className}`, parseFloat(getComputedStyle(e).fontSize)]);""")  # noqa: E731
    type_phrases()
    click("build")
    wait_for("return !document.getElementById('download').hidden", "the build")
    before = sizes()
    driver.execute_cdp_cmd("Page.setFontSizes", {"fontSizes": {"standard": 32, "fixed": 26}})
    try:
        still()
        after = sizes()
        fixed = sorted({name for (name, was), (_, now) in zip(before, after) if now < 1.5 * was})
        check(len(before) == len(after) > 50 and fixed == [], f"every text grows with the text size: {fixed}")
        check(not driver.execute_script("return document.documentElement.scrollWidth > "
                                        "document.documentElement.clientWidth;"), "no sideways scrolling at 200% text")
    finally:
        driver.execute_cdp_cmd("Page.setFontSizes", {"fontSizes": {"standard": 16, "fixed": 13}})


def focus_stays_on_a_control():
    """Enter on a button that goes away or waits keeps the focus on a control, never the page."""
    type_phrases()
    steps = (
        ("build", "return !document.getElementById('download').hidden"),
        ("start-afresh", "return !document.getElementById('bring-back').hidden"),
        ("bring-back", "return document.getElementById('phrases').value !== ''"),
    )
    for button, done in steps:
        by_id(button).send_keys(Keys.ENTER)
        during = focused()
        wait_for(done, f"{button} done")
        check(during != "body" and focused() != "body", f"Enter on #{button} keeps the focus on a control "
              f"({during}, then {focused()})")
    by_id("open").send_keys(write("returns.vdb", laid.replace(b"\n", b"\r")))
    wait_for("return !document.getElementById('convert-returns').hidden", "the returns flagged")
    press("convert-returns", Keys.ENTER)
    check(focused() != "body", f"Enter on #convert-returns keeps the focus on a control ({focused()})")


CASES = [screenshots, boards_beside_phrases, boards_on_a_phone, field_contrast, rings_unclipped,
         text_follows_text_size, focus_stays_on_a_control]
