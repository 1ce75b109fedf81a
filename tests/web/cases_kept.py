"""Kept work: the author's work kept in this browser through a reload and
a new tab, and Start afresh."""
from harness import *  # noqa: F401,F403


def reload_and_new_tab():
    """The work kept: a reload, and a new tab of the same browser, bring it back."""
    type_phrases()
    driver.refresh()
    if wait_for("return document.querySelectorAll('#boards .board').length === 3", "the boards after a reload"):
        check(value_of("phrases") == PHRASES and boards() == want, "a reload keeps the phrases and their boards")
    check("back" in by_id("work-note").text and by_id("start-afresh").is_displayed(),
          f"the page says the work is back: {by_id('work-note').text!r}")
    first_tab = driver.current_window_handle
    driver.switch_to.new_window("tab")
    driver.get("file://" + page)
    if wait_for("return document.querySelectorAll('#boards .board').length === 3", "the boards in a new tab"):
        check(value_of("phrases") == PHRASES, "a new tab brings the phrases back")
    driver.close()
    driver.switch_to.window(first_tab)


def start_afresh():
    """Starting afresh clears the work and what the browser keeps of it."""
    type_phrases()
    time.sleep(0.5)
    by_id("start-afresh").click()
    wait_for("return document.querySelectorAll('#boards .board').length === 0", "a fresh page")
    check(value_of("phrases") == "" and value_of("source") == "" and by_id("bring-back").is_displayed(),
          "starting afresh clears the work, and offers it back")
    driver.refresh()
    settled()
    time.sleep(0.5)
    check(value_of("phrases") == "" and by_id("work-note").text == "", "after starting afresh, nothing comes back")


CASES = [reload_and_new_tab, start_afresh]
