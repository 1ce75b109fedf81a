"""The question the page asks before phrases replace the author's own source."""
from harness import *  # noqa: F401,F403


def typed_phrase_over_opened_source():
    """An opened source is kept when a phrase is typed: the page asks, and keeping it keeps everything."""
    by_id("open").send_keys(os.path.join(work, "pack.vdb"))
    wait_for("return document.querySelectorAll('#boards .board').length === 3", "the opened boards")
    opened = value_of("source")
    opened_boards = boards()
    by_id("phrases").send_keys("Sea | North Sea")
    wait_for("return !document.getElementById('replace-ask').hidden", "the question")
    check(value_of("source") == opened and boards() == opened_boards,
          f"typing a phrase leaves the opened source as it was ({len(opened_boards)} boards)")
    by_id("keep-source").click()
    check(not by_id("replace-ask").is_displayed() and value_of("source") == opened, "keeping the source keeps it")
    by_id("phrases").send_keys(" and more")
    wait_for("return !document.getElementById('replace-ask').hidden", "the question again")
    by_id("replace-source").click()
    wait_for("return document.querySelectorAll('#boards .board').length === 1", "the phrase's board")
    check(value_of("source").startswith("// phrases.txt:1: North Sea and more"), "replacing lays the phrases out")


def phrase_file_over_opened_source():
    """Nor does opening a phrase file replace an opened source unasked."""
    by_id("open").send_keys(os.path.join(work, "pack.vdb"))
    wait_for("return document.getElementById('open-message').textContent.includes('pack.vdb as puzzle source')",
             "the source opened")
    by_id("open").send_keys(write("words.txt", "Sea | North Sea\n"))
    wait_for("return !document.getElementById('replace-ask').hidden", "the question for a phrase file")
    check(value_of("source").encode("cp1252") == laid, "an opened phrase file leaves the opened source as it was")
    by_id("replace-source").click()
    wait_for("return document.getElementById('source').value.includes('North Sea')", "the phrase file's puzzle")


def question_said_where_typed():
    """On a 360 x 740 phone the question is in view under the phrase box as the author types, its
    words come in a live region that was there before it, and Enter on either answer keeps the
    focus on a control."""
    viewport(360, 740)
    try:
        by_id("open").send_keys(os.path.join(work, "pack.vdb"))
        wait_for("return document.querySelectorAll('#boards .board').length === 3", "the opened boards")
        regions = driver.execute_script("""return [...document.querySelectorAll('[aria-live], [role=status], [role=alert]')]
            .filter(e => e.getAttribute('aria-live') !== 'off' && !e.closest('[hidden]'));""")
        area = by_id("phrases")
        for answer in ("keep-source", "replace-source"):
            area.click()
            area.send_keys(Keys.CONTROL, Keys.END)
            area.send_keys("Sea | North Sea\n")
            if not wait_for("return !document.getElementById('replace-ask').hidden", "the question"):
                return
            said = [r.text for r in regions if "replace" in r.text.lower()]
            check(len(said) == 1 and "keep" in said[0].lower(), f"the question said in a live region: {said}")
            check(in_view(by_id(answer)) and in_view(area), f"#{answer} in view with the phrase box")
            if answer == "keep-source":
                accessible("while the page asks, on a phone")
            by_id(answer).send_keys(Keys.ENTER)
            check(focused() != "body" and not by_id("replace-ask").is_displayed(),
                  f"Enter on #{answer} keeps the focus on a control ({focused()})")
        wait_for("return document.getElementById('source').value.includes('North Sea')", "the phrases' source")
    finally:
        viewport(None, None)


CASES = [typed_phrase_over_opened_source, phrase_file_over_opened_source, question_said_where_typed]
