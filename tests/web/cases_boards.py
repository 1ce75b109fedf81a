"""The boards: drawn a page at a time, paged by keyboard."""
from harness import *  # noqa: F401,F403


def paging_keeps_focus():
    """Paging to the last page keeps the focus on a control."""
    by_id("source").send_keys("".join(f"1**************\n2**Morning*Tea*\n3*On The Porch!\n4**************\n5Cat {i}\n"
                                      for i in range(30)))
    wait_for("return /of 30$/.test(document.getElementById('boards-range').textContent)", "30 boards")
    check(len(boards()) == 24, "a page of 24 boards is drawn")
    by_id("boards-next").send_keys(Keys.ENTER)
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


CASES = [paging_keeps_focus, board_to_its_line]
