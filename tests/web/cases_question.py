"""The question the page asks before phrases replace the author's own source."""
from harness import *  # noqa: F401,F403


def replace_opened_source():
    """The opened pack replaced by a typed phrase's layout, Replace answered."""
    by_id("open").send_keys(os.path.join(work, "pack.vdb"))
    wait_for("return document.querySelectorAll('#boards .board').length === 3", "the opened boards")
    by_id("phrases").send_keys("Sea | North Sea")
    idle()
    wait_for("return !document.getElementById('replace-ask').hidden", "the question")
    click("replace-source")
    wait_for("return document.querySelectorAll('#boards .board').length === 1", "the phrase's board")
    idle()


def typed_phrase_over_opened_source():
    """An opened source is kept when a phrase is typed: the page asks, and keeping it keeps everything."""
    by_id("open").send_keys(os.path.join(work, "pack.vdb"))
    wait_for("return document.querySelectorAll('#boards .board').length === 3", "the opened boards")
    opened = value_of("source")
    opened_boards = boards()
    by_id("phrases").send_keys("Sea | North Sea")
    idle()
    wait_for("return !document.getElementById('replace-ask').hidden", "the question")
    check(value_of("source") == opened and boards() == opened_boards,
          f"typing a phrase leaves the opened source as it was ({len(opened_boards)} boards)")
    click("keep-source")
    check(not by_id("replace-ask").is_displayed() and value_of("source") == opened, "keeping the source keeps it")
    by_id("phrases").send_keys(" and more")
    idle()
    wait_for("return !document.getElementById('replace-ask').hidden", "the question again")
    click("replace-source")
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
    click("replace-source")
    wait_for("return document.getElementById('source').value.includes('North Sea')", "the phrase file's puzzle")


def question_said_where_typed():
    """On a 360 x 740 phone the question is in view under the phrase box as the author types, its
    words come in a live region that was there before it, Enter on either answer keeps the focus
    on a control, and the way back after Replace is in view there too."""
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
            idle()
            if not wait_for("return !document.getElementById('replace-ask').hidden", "the question"):
                return
            still()
            said = [r.text for r in regions if "replace" in r.text.lower()]
            check(len(said) == 1 and "keep" in said[0].lower(), f"the question said in a live region: {said}")
            check(in_view(by_id(answer)) and in_view(area), f"#{answer} in view with the phrase box")
            if answer == "keep-source":
                accessible("while the page asks, on a phone")
            press(answer, Keys.ENTER)
            check(focused() != "body" and not by_id("replace-ask").is_displayed(),
                  f"Enter on #{answer} keeps the focus on a control ({focused()})")
        wait_for("return document.getElementById('source').value.includes('North Sea')", "the phrases' source")
        idle()
        check(in_view(by_id("bring-back")) and in_view(area), "and the way back in view with the phrase box")
    finally:
        viewport(None, None)


def bring_back_after_replace():
    """Replace clicked by mistake: Bring back what was replaced gives the opened source back, and so
    does Ctrl+Z in the source box."""
    by_id("open").send_keys(os.path.join(work, "pack.vdb"))
    wait_for("return document.querySelectorAll('#boards .board').length === 3", "the opened boards")
    idle()
    check(not by_id("bring-back").is_displayed(), "nothing replaced, nothing offered")
    by_id("phrases").send_keys("Sea | North Sea")
    idle()
    wait_for("return !document.getElementById('replace-ask').hidden", "the question")
    click("replace-source")
    wait_for("return document.querySelectorAll('#boards .board').length === 1", "the phrase's board")
    idle()
    check(by_id("bring-back").is_displayed() and by_id("bring-back").text == "Bring back what was replaced",
          "the way back is offered")
    click("bring-back")
    if wait_for("return document.querySelectorAll('#boards .board').length === 3", "the source brought back"):
        check(value_of("source").encode("cp1252") == laid and boards() == want, "Bring back gives the opened source")
    by_id("phrases").send_keys(" again")
    idle()
    wait_for("return !document.getElementById('replace-ask').hidden", "the question again")
    click("replace-source")
    wait_for("return document.querySelectorAll('#boards .board').length === 1", "the phrase's board again")
    click("source")
    by_id("source").send_keys(Keys.CONTROL, "z")
    if wait_for("return document.querySelectorAll('#boards .board').length === 3", "Ctrl+Z in the source"):
        check(value_of("source").encode("cp1252") == laid, "Ctrl+Z in the source box brings it back")


def open_over_own_work():
    """A phrase file opened, or a source dropped, over the author's typed work: the way back at once."""
    typed = "Place | Lake Geneva\nCity | Rome\n"
    paste("phrases", typed)
    wait_for("return document.querySelectorAll('#boards .board').length === 2", "the typed boards")
    by_id("open").send_keys(write("words.txt", "Sea | North Sea\n"))
    wait_for("return document.querySelectorAll('#boards .board').length === 1", "the file's board")
    idle()
    check("Bring back what was replaced" in by_id("open-message").text and by_id("bring-back").is_displayed(),
          f"the open says the way back: {by_id('open-message').text!r}")
    click("bring-back")
    wait_for("return document.querySelectorAll('#boards .board').length === 2", "the typed boards back")
    idle()
    check(value_of("phrases") == typed and value_of("filename") == "puzzles", f"the typed phrases and file name are back: {value_of('phrases')!r}, {value_of('filename')!r}")
    # A typed source, a file dropped on it by mistake, Ctrl+Z in the box.
    paste("phrases", "")
    wait_for("return document.getElementById('source').value === ''", "no phrase, no source")
    own = "1**************\n2**Morning*Tea*\n3*On The Porch!\n4**************\n5Typed\n"
    by_id("source").send_keys(own)
    idle()
    wait_for("return document.querySelectorAll('#boards .board').length === 1", "the typed source's board")
    drop(os.path.join(work, "pack.vdb"))
    wait_for("return document.querySelectorAll('#boards .board').length === 3", "the dropped source")
    click("source")
    by_id("source").send_keys(Keys.CONTROL, "z")
    wait_for("return document.querySelectorAll('#boards .board').length === 1", "Ctrl+Z after the drop")
    check(value_of("source") == own, f"the typed source is back: {value_of('source')!r}")


def question_back_after_reload():
    """The question pending over a typed source comes back after a reload, so that the phrases on
    screen are never shown beside a source they did not give without a word."""
    by_id("source").send_keys("// mine\n")
    wait_for("return document.getElementById('diagnostics-count').textContent !== ''", "the typed source checked")
    idle()
    by_id("phrases").send_keys("Sea | North Sea")
    idle()
    wait_for("return !document.getElementById('replace-ask').hidden", "the question")
    idle()
    driver.refresh()
    settled()
    if wait_for("return !document.getElementById('replace-ask').hidden", "the question after a reload"):
        check(value_of("source") == "// mine\n" and value_of("phrases") == "Sea | North Sea",
              f"the typed source and phrase are back: {value_of('source')!r}, {value_of('phrases')!r}")
    click("replace-source")
    if wait_for("return document.querySelectorAll('#boards .board').length === 1", "the phrase's board"):
        check(value_of("source").startswith("// phrases.txt:1: North Sea"), "answered after the reload, Replace lays it out")


def bring_back_goes_further_back():
    """Each Bring back goes one step further back: the opened source under a Replace and a Start
    afresh, and two typed works each started afresh, the way back offered while any is left."""
    replace_opened_source()
    click("start-afresh")
    wait_for("return document.querySelectorAll('#boards .board').length === 0", "started afresh")
    click("bring-back")
    wait_for("return document.querySelectorAll('#boards .board').length === 1", "the Replace's work back")
    idle()
    check(by_id("bring-back").is_displayed(), "the way back stays while the opened source is replaced")
    click("bring-back")
    if wait_for("return document.querySelectorAll('#boards .board').length === 3", "the opened source back"):
        check(value_of("source").encode("cp1252") == laid, "the second Bring back gives the opened source")
    for typed in ("City | Rome\n", "Place | Lake Geneva\n"):
        click("start-afresh")
        wait_for("return document.getElementById('phrases').value === ''", "started afresh")
        paste("phrases", typed)
        wait_for("return document.querySelectorAll('#boards .board').length === 1", "the typed board")
    click("start-afresh")
    wait_for("return document.getElementById('phrases').value === ''", "started afresh again")
    for typed in ("Place | Lake Geneva\n", "City | Rome\n"):
        idle()
        check(by_id("bring-back").is_displayed(), f"the way back offered for {typed!r}")
        click("bring-back")
        wait_for(f"return document.getElementById('phrases').value === {typed!r}", f"{typed!r} back")


def undo_never_redoes():
    """Ctrl+Z in the source after Replace brings the opened source back; a second Ctrl+Z does not
    put the phrases' layout back in."""
    replace_opened_source()
    click("source")
    by_id("source").send_keys(Keys.CONTROL, "z")
    wait_for("return document.querySelectorAll('#boards .board').length === 3", "Ctrl+Z in the source")
    idle()
    by_id("source").send_keys(Keys.CONTROL, "z")
    idle()
    check(value_of("source").encode("cp1252") == laid and len(boards()) == 3,
          f"a second Ctrl+Z leaves the opened source ({len(boards())} boards)")


CASES = [typed_phrase_over_opened_source, phrase_file_over_opened_source, bring_back_after_replace, open_over_own_work, question_said_where_typed,
         question_back_after_reload, bring_back_goes_further_back, undo_never_redoes]
