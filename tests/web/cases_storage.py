"""Storage refused or full: the page says at once, where the author types, that it cannot keep the
work, offers Save, and promises nothing; once the browser keeps work again, the next change is kept."""
from harness import *  # noqa: F401,F403
from cases_kept import FILL

# Site data blocked as Chromium blocks it: reading localStorage or sessionStorage throws a
# SecurityError. It is put in every document opened while the case runs, before the page's script,
# and blocks until the document is told that the browser lets it have storage again.
BLOCK = """for (const name of ['localStorage', 'sessionStorage']) {
  const real = Object.getOwnPropertyDescriptor(window, name) || Object.getOwnPropertyDescriptor(Window.prototype, name);
  Object.defineProperty(window, name, { configurable: true, get() {
    if (!window.velmoUnblocked) {
      throw new DOMException(`Failed to read the '${name}' property from 'Window': Access is denied for this document.`,
                             'SecurityError');
    }
    return real.get.call(window);
  } });
}"""

UNKEPT = "return document.getElementById('unkept-said').textContent"


def promises():
    """The sentences of the page that say the work is kept, as shown."""
    return [t for t in (by_id("keeps-promise").text, by_id("kept-note").text) if t]


def site_data_blocked():
    """Blocked from the start: said at once, Save offered and giving the work, no promise shown; the
    page works all the same; unblocked, the next change is kept and the note goes."""
    seam = driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": BLOCK})["identifier"]
    try:
        driver.refresh()
        settled()
        said = driver.execute_script(UNKEPT)
        check("does not let the page keep your work" in said and "in this tab only" in said,
              f"said at once, before anything is typed: {said!r}")
        check(by_id("unkept-save-phrases").is_displayed() and by_id("unkept-save-source").is_displayed(),
              "Save is offered beside it")
        check(promises() == [] and "keeps your work" not in driver.find_element(By.TAG_NAME, "header").text,
              f"no sentence promises the work is kept: {promises()}")
        accessible("with site data blocked")
        type_phrases()
        check(boards() == want, "the page works all the same")
        click("unkept-save-phrases")
        check(downloaded("puzzles.txt") == PHRASES.encode(), "Save phrases beside the note gives the phrases")
        click("unkept-save-source")
        check(downloaded("puzzles.vdb") == laid, "and Save source the source")
        # Unblocked: the next change is kept, and the note and its buttons go.
        driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument", {"identifier": seam})
        seam = None
        driver.execute_script("window.velmoUnblocked = true")
        by_id("phrases").send_keys("Sea | North Sea\n")
        wait_for(UNKEPT + " === ''", "the note to go")
        check(not by_id("unkept-save").is_displayed() and len(promises()) == 2, "the promise is back with the storage")
        driver.refresh()
        settled()
        check(value_of("phrases") == PHRASES + "Sea | North Sea\n", f"the next change was kept: {value_of('phrases')!r}")
    finally:
        if seam is not None:
            driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument", {"identifier": seam})


def storage_freed():
    """Full, then freed: the note comes with the first change not kept and goes with the next one kept."""
    driver.execute_script(FILL)
    paste("phrases", "Place | Lake Geneva\n")
    wait_for(UNKEPT + ".includes('storage is full')", "the note")
    check(promises() == [] and by_id("unkept-save").is_displayed(), "no promise while full, and Save offered")
    driver.execute_script("for (const k of Object.keys(localStorage)) if (k.startsWith('filler.')) localStorage.removeItem(k);")
    paste("phrases", "Place | Lake Geneva\nCity | Rome\n")
    wait_for(UNKEPT + " === ''", "the note to go")
    check("kept in this browser again" in by_id("work-note").text, f"and it is said: {by_id('work-note').text!r}")
    driver.refresh()
    settled()
    check(value_of("phrases") == "Place | Lake Geneva\nCity | Rome\n", f"the change is kept: {value_of('phrases')!r}")


CASES = [site_data_blocked, storage_freed]
