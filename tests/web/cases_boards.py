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


CASES = [paging_keeps_focus]
