"""Kept work: the author's work kept in this browser through a reload and
a new tab, and Start afresh."""
from harness import *  # noqa: F401,F403


def reload_and_new_tab():
    """The work kept: a reload, and a new tab of the same browser, bring it back."""
    type_phrases()
    driver.refresh()
    if wait_for("return document.querySelectorAll('#boards .board').length === 3", "the boards after a reload"):
        settled()
        check(value_of("phrases") == PHRASES and boards() == want, "a reload keeps the phrases and their boards")
    check("back" in by_id("work-note").text and by_id("start-afresh").is_displayed(),
          f"the page says the work is back: {by_id('work-note').text!r}")
    first_tab = driver.current_window_handle
    driver.switch_to.new_window("tab")
    driver.get("file://" + page)
    if wait_for("return document.querySelectorAll('#boards .board').length === 3", "the boards in a new tab"):
        settled()
        check(value_of("phrases") == PHRASES, "a new tab brings the phrases back")
    driver.close()
    driver.switch_to.window(first_tab)


def start_afresh():
    """Starting afresh clears the work and what the browser keeps of it, and offers it back until the page is left."""
    type_phrases()
    click("start-afresh")
    wait_for("return document.querySelectorAll('#boards .board').length === 0", "a fresh page")
    idle()
    check(value_of("phrases") == "" and value_of("source") == "" and by_id("bring-back").is_displayed(),
          "starting afresh clears the work, and offers it back")
    check(driver.execute_script("return document.activeElement.id") == "bring-back", "the focus on the way back")
    click("bring-back")
    if wait_for("return document.querySelectorAll('#boards .board').length === 3", "the boards brought back"):
        idle()
        check(value_of("phrases") == PHRASES and boards() == want, "Bring back gives the phrases and their boards")
    click("start-afresh")
    driver.refresh()
    settled()
    check(value_of("phrases") == "" and by_id("work-note").text == "", "after starting afresh, nothing comes back")


def two_tabs():
    """Two tabs, a pack in each, both edited: each reload shows that tab's own work, and a tab
    closed comes back in the next new tab."""
    first_pack, second_pack = "Place | Lake Geneva\n", "City | Rome\nCity | Paris\n"
    paste("phrases", first_pack)
    idle()  # kept, for the new tab to find
    first = driver.current_window_handle
    new_tab()
    check(value_of("phrases") == first_pack, f"a new tab shows the open tab's work: {value_of('phrases')!r}")
    second = driver.current_window_handle
    paste("phrases", second_pack)
    driver.switch_to.window(first)
    paste("phrases", first_pack + "Sea | North Sea\n")
    driver.refresh()
    settled()
    check(value_of("phrases") == first_pack + "Sea | North Sea\n", f"the first tab's reload: {value_of('phrases')!r}")
    driver.switch_to.window(second)
    driver.refresh()
    settled()
    check(value_of("phrases") == second_pack, f"the second tab's reload: {value_of('phrases')!r}")
    wait_for("return document.querySelectorAll('#boards .board').length === 2", "the second tab's boards")
    # The first tab closed, a new one brings its work back; the second tab's stays its own.
    driver.switch_to.window(first)
    driver.close()
    driver.switch_to.window(second)
    let_go()
    new_tab()
    check(value_of("phrases") == first_pack + "Sea | North Sea\n",
          f"the closed tab's work in a new tab: {value_of('phrases')!r}")
    driver.switch_to.window(second)
    driver.refresh()
    settled()
    check(value_of("phrases") == second_pack, "and the second tab's work is still its own")


def duplicated_tab():
    """A tab whose identity is copied (a duplicated tab) shows the work, and keeps its own from then on."""
    paste("phrases", "Place | Lake Geneva\n")
    idle()  # kept, as the browser's own Duplicate, which hides the tab, would have it
    driver.execute_script("window.open(location.href)")  # opened from the page: sessionStorage copied
    first = driver.current_window_handle
    driver.switch_to.window([h for h in driver.window_handles if h != first][0])
    settled()
    check(value_of("phrases") == "Place | Lake Geneva\n", "the copy shows the work")
    paste("phrases", "City | Rome\n")
    driver.refresh()
    settled()
    check(value_of("phrases") == "City | Rome\n", "the copy's reload shows its own")
    driver.switch_to.window(first)
    driver.refresh()
    settled()
    check(value_of("phrases") == "Place | Lake Geneva\n", f"and the first tab's is untouched: {value_of('phrases')!r}")


def closed_at_once():
    """A source typed and its tab closed within 100 ms of the last keystroke: the keystrokes are kept."""
    typed = "1**************\n2**Morning*Tea*\n3*On The Porch!\n4**************\n5Daily Ritual\n"
    by_id("source").send_keys(typed)
    idle()
    wait_for("return document.querySelectorAll('#boards .board').length === 1", "the typed board")
    page_tab = driver.current_window_handle
    driver.switch_to.new_window("tab")
    other = driver.current_window_handle
    driver.switch_to.window(page_tab)
    driver.execute_script("const s = document.getElementById('source'); s.focus();"
                          "s.setSelectionRange(s.value.length, s.value.length);")
    by_id("source").send_keys("// last words")
    started = time.time()
    driver.close()
    print(f"     closed {1000 * (time.time() - started):.0f} ms after the last keystroke")
    driver.switch_to.window(other)
    driver.get("file://" + page)
    settled()
    wait_for("return document.getElementById('source').value.endsWith('// last words')", "the last keystrokes")
    check(value_of("source") == typed + "// last words", f"the last keystrokes are kept: {value_of('source')[-30:]!r}")


FILL = """const chunk = 'x'.repeat(1 << 20); let n = 0;
    for (const size of [1 << 20, 1 << 16, 1 << 10, 16]) {
      try { for (;;) localStorage.setItem(`filler.${n++}`, chunk.slice(0, size)); } catch (e) { /* full */ }
    }"""


def storage_full():
    """With the browser's storage full, and with a source too large to keep, what is on screen is
    kept in the tab, the page says closing it loses it, and Start afresh then Bring back gives it back."""
    driver.execute_script(FILL)
    paste("phrases", PHRASES)
    wait_for("return document.getElementById('unkept-said').textContent.includes('closing it loses')", "the note")
    check("in this tab only" in by_id("unkept-said").text, f"storage full, said: {by_id('unkept-said').text!r}")
    click("start-afresh")
    click("bring-back")
    if wait_for("return document.querySelectorAll('#boards .board').length === 3", "the boards back"):
        idle()
        check(value_of("phrases") == PHRASES and value_of("source").encode("cp1252") == laid,
              "what was on screen comes back, not older stored work")
    driver.execute_script("for (const k of Object.keys(localStorage)) if (k.startsWith('filler.')) localStorage.removeItem(k);")
    # 61,000 puzzles, 4.6 MB: more than the browser keeps.
    paste("phrases", "")
    drop(write("large.vdb", big_source(61000)))
    wait_for("return /of 61000$/.test(document.getElementById('boards-range').textContent)", "61000 boards")
    paste("phrases", "Place | Lake Geneva\n")
    wait_for("return !document.getElementById('replace-ask').hidden", "the question over the large source")
    wait_for("return document.getElementById('unkept-said').textContent.includes('too large')", "the note")
    check("closing the tab loses it" in by_id("unkept-said").text, f"a large source, said: {by_id('unkept-said').text!r}")
    click("start-afresh")
    wait_for("return document.getElementById('boards-range').textContent === 'No puzzle yet.'", "a fresh page")
    click("bring-back")
    wait_for("return /of 61000$/.test(document.getElementById('boards-range').textContent)", "61000 boards back")
    idle()
    check(driver.execute_script("return document.getElementById('source').readOnly") and
          value_of("phrases") == "Place | Lake Geneva\n", "the large source and the phrases come back")


def description_with_large_source():
    """Typing in the description with a 4.1 MB source loaded stores the source no more: only what changed."""
    drop(write("kept.vdb", big_source(54000)))
    wait_for("return /of 54000$/.test(document.getElementById('boards-range').textContent)", "54000 boards")
    idle()  # its first save
    driver.execute_script("""window.velmoLargeWrites = 0; const set = Storage.prototype.setItem;
        Storage.prototype.setItem = function (k, v) { if (String(v).length > 1e6) ++window.velmoLargeWrites;
          return set.call(this, k, v); };""")
    field = by_id("description")

    def type_slowly():
        for ch in " pack":
            field.send_keys(ch)
            idle()  # a pause, and its save

    gap = longest_frame_while(type_slowly)
    print(f"     longest frame while typing in the description beside a 4.1 MB source: {gap:.0f} ms")
    writes = driver.execute_script("return window.velmoLargeWrites;")
    check(writes == 0, f"the source is not stored again at each pause ({writes} times)")
    driver.refresh()
    settled()
    wait_for("return /of 54000$/.test(document.getElementById('boards-range').textContent)", "54000 boards again")
    check(value_of("description") == "My puzzles pack", f"and a reload keeps both: {value_of('description')!r}")


def older_or_damaged_kept_work():
    """Kept work as the page's previous release left it, or damaged: what can be read comes back,
    and the page opens either way."""
    import json
    rows = [
        ("the previous release's work", {"velmodb.work.1": json.dumps(
            {"phrases": "Place | Lake Geneva\n", "source": "", "origin": "phrases", "description": "Old pack",
             "filename": "old"})}, "Place | Lake Geneva\n", "Old pack"),
        ("not JSON", {"velmodb.2.work.x": "{"}, "", "My puzzles"),
        ("a number", {"velmodb.2.work.x": "7"}, "", "My puzzles"),
        ("its source missing", {"velmodb.2.work.x": json.dumps(
            {"phrases": "City | Rome\n", "origin": "own", "source": True, "description": "Rome", "saved": 1})},
         "City | Rome\n", "Rome"),
    ]
    for what, items, phrases, description in rows:
        driver.execute_script("localStorage.clear(); sessionStorage.clear();"
                              "for (const [k, v] of Object.entries(arguments[0])) localStorage.setItem(k, v);", items)
        driver.refresh()
        if settled():
            check([value_of("phrases"), value_of("description")] == [phrases, description],
                  f"{what}: {[value_of('phrases'), value_of('description')]}")
    # The previous release's work, once changed, is kept as this one keeps it.
    driver.execute_script("localStorage.clear(); sessionStorage.clear(); localStorage.setItem('velmodb.work.1', arguments[0]);",
                          rows[0][1]["velmodb.work.1"])
    driver.refresh()
    settled()
    paste("phrases", "Place | Lake Geneva\nCity | Rome\n")
    driver.refresh()
    settled()
    check(value_of("phrases") == "Place | Lake Geneva\nCity | Rome\n" and value_of("description") == "Old pack",
          "the previous release's work carried on")


CASES = [reload_and_new_tab, older_or_damaged_kept_work, start_afresh, two_tabs, duplicated_tab, closed_at_once, storage_full,
         description_with_large_source]
