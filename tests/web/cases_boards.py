"""The boards: drawn a page at a time, paged by keyboard, each chosen to its lines."""
from selenium.webdriver.common.action_chains import ActionChains

from harness import *  # noqa: F401,F403


def paging_keeps_focus():
    """Paging to the last page keeps the focus on a control."""
    by_id("source").send_keys("".join(f"1**************\n2**Morning*Tea*\n3*On The Porch!\n4**************\n5Cat {i}\n"
                                      for i in range(30)))
    wait_for("return /of 30$/.test(document.getElementById('boards-range').textContent)", "30 boards")
    idle()
    check(len(boards()) == 24, "a page of 24 boards is drawn")
    press("boards-next", Keys.ENTER)
    check(by_id("boards-range").text == "Puzzles 25 to 30 of 30" and len(boards()) == 6, "the last page")
    check(driver.execute_script("return document.activeElement.id") == "boards-previous",
          "at the last page the focus is on Previous")


def board_to_its_line():
    """A board chosen, by a click anywhere on it or by Enter on its button, puts the caret at the
    start of its phrase line, past refused, comment and blank lines."""
    paste("phrases", "A | Alpha\nbroken\n// a comment\nB | Beta\n\nC | Gamma\n")
    wait_for("return document.querySelectorAll('#boards .board').length === 3", "three boards")
    for index, how, line in ((2, "click", 6), (1, "enter", 4), (0, "click", 1)):
        figure = driver.find_elements(By.CSS_SELECTOR, "#boards .board")[index]
        if how == "click":
            figure.find_element(By.CSS_SELECTOR, ".grid").click()
        else:
            figure.find_element(By.TAG_NAME, "button").send_keys(Keys.ENTER)
        caret = driver.execute_script("""const a = document.getElementById('phrases');
            const before = a.value.slice(0, a.selectionStart);
            return [document.activeElement.id, before.split('\\n').length, a.selectionStart === a.selectionEnd &&
                    (before === '' || before.endsWith('\\n'))];""")
        check(caret == ["phrases", line, True], f"board {index + 1} by {how}: the caret at line {line}: {caret}")


def board_to_its_source_lines():
    """In the author's own source a board chosen selects its lines, as VelmoDB takes them: from the
    line after the board before it to the line that completes it, kinds in any order, CR LF ends."""
    source = ("// pack\r\n1**************\r\n2*lake*geneva**\r\n3**************\r\n4**************\r\n5Place\r\n\r\n"
              "5City\r\n4**************\r\n1**************\r\n2***new*york***\r\n3****is*big****\r\n// end\r\n")
    by_id("open").send_keys(write("own.vdb", source.encode("cp1252")))
    wait_for("return document.querySelectorAll('#boards .board button').length === 2", "two boards to choose")
    for index, how, lines in ((1, "click", [7, 12]), (0, "enter", [1, 6])):
        figure = driver.find_elements(By.CSS_SELECTOR, "#boards .board")[index]
        if how == "click":
            figure.find_element(By.CSS_SELECTOR, ".grid").click()
        else:
            figure.find_element(By.TAG_NAME, "button").send_keys(Keys.ENTER)
        idle()
        wait_for("return document.activeElement.id === 'source'", "the source focused")
        chosen = driver.execute_script("""const a = document.getElementById('source');
            const line = (at) => a.value.slice(0, at).split('\\n').length;
            return [line(a.selectionStart), line(a.selectionEnd), a.selectionDirection,
                    a.value.slice(a.selectionStart, a.selectionEnd).split('\\n')[0]];""")
        check(chosen[:3] == [*lines, "backward"], f"board {index + 1} by {how}: lines {lines} selected: {chosen}")


def large_source_scrolled_by_keys():
    """Beside the phrases, the boards of a source too large to show whole, which no button leads
    from, are still one Tab stop whose box the keys scroll."""
    viewport(1280, 800)
    try:
        big = "".join(f"// {i}\n1**************\n2***abcd*abcd**\n3*On The Porch!\n4**************\n5Cat {i}\n"
                      for i in range(4000))
        by_id("open").send_keys(write("big.vdb", big))
        wait_for("return /of 4000$/.test(document.getElementById('boards-range').textContent)", "4000 boards")
        idle()
        accessible("with a large source's boards beside the phrases")
        click("boards-next")
        ActionChains(driver).send_keys(Keys.TAB).perform()
        before = driver.execute_script("return document.getElementById('boards').scrollTop;")
        ActionChains(driver).send_keys(Keys.PAGE_DOWN).perform()
        wait_for(f"return document.getElementById('boards').scrollTop > {before}", "the boards scrolled")
        still()
        after = driver.execute_script("return document.getElementById('boards').scrollTop;")
        check(focused() == "boards" and after > before, f"Tab to the boards, Page Down scrolls them ({before} to {after})")
    finally:
        viewport(None, None)


CASES = [paging_keeps_focus, board_to_its_line, board_to_its_source_lines, large_source_scrolled_by_keys]
