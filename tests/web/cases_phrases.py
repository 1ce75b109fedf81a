"""Phrases typed and laid out by VelmoLayout, and the source's problems as
VelmoCheck reports them."""
import json

from harness import *  # noqa: F401,F403


def phrases_to_boards():
    if type_phrases():
        check(boards() == want, f"the boards as stored: {boards()}")
    errors = driver.execute_script(
        "return [...document.querySelectorAll('#phrase-errors button')].map(b => [b.dataset.line, b.textContent]);")
    check(errors == [["3", "Line 3: no '|' between category and phrase: write CATEGORY | PHRASE"]],
          f"VelmoLayout's refusal at its line: {errors}")
    accessible("with a refused phrase")
    check(value_of("source").encode("cp1252") == laid, "the source is VelmoLayout's")


def line_being_typed():
    """A line still being typed is not refused at every pause; once the caret leaves it, it is."""
    type_phrases()
    area = by_id("phrases")
    driver.execute_script("const a = document.getElementById('phrases'); a.focus();"
                          "a.setSelectionRange(a.value.length, a.value.length);")
    area.send_keys("Still typing")
    idle()  # laid out at the pause
    refused_lines = lambda: driver.execute_script(  # noqa: E731
        "return [...document.querySelectorAll('#phrase-errors button')].map(b => b.dataset.line);")
    check(refused_lines() == ["3"], f"the line being typed is not refused yet: {refused_lines()}")
    area.send_keys(Keys.ENTER)
    wait_for("return [...document.querySelectorAll('#phrase-errors button')].some(b => b.dataset.line === '5')",
             "the refusal once the line is left")


def refusals_capped():
    """A word list of 100,000 lines without categories: the refusals capped as the diagnostics are."""
    paste("phrases", "".join(f"word{i}\n" for i in range(100_000)))
    wait_for("return document.getElementById('phrase-errors').children.length > 0", "the refusals")
    listed = driver.execute_script("const e = document.getElementById('phrase-errors'); "
                                   "return [e.children.length, e.lastElementChild.textContent];")
    check(listed == [1001, "100000 lines refused; the first 1000 are listed."], f"the refusals capped: {listed}")
    paste("phrases", "Place | Lake Geneva\n")
    wait_for("return document.getElementById('phrase-errors').children.length === 0", "no refusal")


def diagnostics_and_caret():
    """A source with a mistake, opened by the picker: VelmoCheck's diagnostics, and choosing one
    puts the cursor on its line and column."""
    mistake = laid.replace(b"2*lake*geneva**", b"2*lake*geneva*", 1)
    by_id("open").send_keys(write("mistake.vdb", mistake))
    native_check = run_native("VelmoCheck", ["mistake.vdb"], work).stdout.decode("cp1252").splitlines()
    wait_for("return document.querySelectorAll('#diagnostics li').length > 0", "the diagnostics")
    listed = driver.execute_script("""return [...document.querySelectorAll('#diagnostics li')].map(li =>
        [li.dataset.line, li.dataset.column, li.dataset.severity, li.querySelector('button').textContent]);""")
    expect = []
    for line in native_check:
        _, l, c, rest = line.split(":", 3)
        severity, text = rest.strip().split(": ", 1)
        expect.append([l, c, severity, f"{l}:{c} {severity} {text}"])
    check(listed == expect, f"VelmoCheck's diagnostics: {listed}")
    click(driver.find_element(By.CSS_SELECTOR, "#diagnostics button"))
    caret = driver.execute_script("""const s = document.getElementById('source');
        const before = s.value.slice(0, s.selectionStart).split('\\n');
        return [document.activeElement.id, before.length, before[before.length - 1].length + 1];""")
    check(caret == ["source", int(expect[0][0]), int(expect[0][1])], f"the cursor at the diagnostic: {caret}")
    accessible("with diagnostics")


def typed_character_lacking():
    """A character the handheld lacks, typed into the source: an error at its line and column,
    although the bytes it becomes pass natively as a row of 14."""
    typed = "1**************\n2**Morning*Te\u03a9\n3*On The Porch!\n4**************\n5Daily Ritual\n"
    by_id("source").clear()
    by_id("source").send_keys(typed)
    wait_for(f"return document.getElementById('source').value === {json.dumps(typed)}", "the typed source")
    idle()
    first = driver.execute_script("""const li = document.querySelector('#diagnostics li');
        return [li.dataset.line, li.dataset.column, li.dataset.severity, li.textContent];""")
    check(first[:3] == ["2", "14", "error"] and "'\u03a9' (U+03A9) has no cell on the handheld" in first[3],
          f"the typed character diagnosed: {first}")
    write("omega.vdb", typed.encode("utf-8"))
    check(run_native("VelmoCheck", ["omega.vdb"], work).returncode == 0, "which the native check, on its bytes, passes")


def diagnostics_one_tab_stop():
    """60 diagnostics are one Tab stop on the way from the source to Build; the arrow keys move within them."""
    by_id("source").clear()
    by_id("source").send_keys("".join(f"// {i}\n7\n" for i in range(60)))
    wait_for("return document.querySelectorAll('#diagnostics li').length === 60", "60 diagnostics")
    idle()
    click("source")
    presses = 0
    while driver.execute_script("return document.activeElement.id") != "build" and presses < 100:
        driver.switch_to.active_element.send_keys(Keys.TAB)
        presses += 1
    check(presses <= 8, f"{presses} Tab presses from the source to Build past 60 diagnostics")
    driver.find_element(By.CSS_SELECTOR, "#diagnostics button").send_keys(Keys.END)
    # Each line's problem may have its fix beside it: End lands in the last one's item.
    at = driver.execute_script("const li = [...document.querySelectorAll('#diagnostics li')];"
                               "return li.indexOf(document.activeElement.closest('li'));")
    check(at == 59, f"End moves to the last diagnostic ({at})")


def tab_out_to_refusals():
    """Tab out of the phrase box while lines are refused reaches the list's Tab stop, and the line
    that was being typed is listed too."""
    type_phrases()
    area = by_id("phrases")
    area.send_keys("still broken")
    idle()  # laid out at the pause
    area.send_keys(Keys.TAB)
    wait_for("return document.querySelectorAll('#phrase-errors button').length === 2", "both refusals")
    where = driver.execute_script("return document.activeElement.closest('#phrase-errors') ? "
                                  "document.activeElement.dataset.line : null;")
    check(where == "3", f"Tab lands on the first refusal, line 3 ({where}, {focused()})")


CASES = [phrases_to_boards, line_being_typed, tab_out_to_refusals, refusals_capped, diagnostics_and_caret, typed_character_lacking,
         diagnostics_one_tab_stop]
