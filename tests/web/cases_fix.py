"""Fix from the list: VelmoCheck's fixes as buttons beside its diagnostics, each one step of the way
back, the list, boards and Build following at once; Fix all the same bytes as VelmoCheck --fix."""
import json

from harness import *  # noqa: F401,F403

P = "1**************\n2*morning*tea**\n3*On The Porch!\n4**************\n5Daily Ritual\n"
Q = "1**************\n2**lake*geneva*\n3**************\n4**************\n5Place\n"
# A source for each fix VelmoCheck makes, and one with several, some of them in the same line.
SOURCES = [
    ("a byte-order mark", b"\xef\xbb\xbf" + (P + "\n" + Q).encode()),
    ("no last line feed", (P + "\n" + Q).encode()[:-1]),
    ("two lines joined by a return", (P.replace("\n3*On", "\r3*On") + "\n" + Q).encode()),
    ("a no-break space before a digit", (P + "\n" + Q.replace("\n3***", "\n\xa03***")).encode("cp1252")),
    ("a full-width digit", (P.replace("\n4****", "\n\uff14****") + "\n" + Q).encode("utf-8")),
    ("a letter l for 1", (P + "\n" + Q.replace("1***", "l***")).encode()),
    ("all of them", b"\xef\xbb\xbf" + (P.replace("\n3*On", "\r3*On").replace("\n4****", "\n\uff14****") + "\n" +
                                       Q.replace("1***", "l***").replace("\n3***", "\n\xa03***")).encode("utf-8")[:-1]),
]
FIXES = "return document.querySelectorAll('#diagnostics button.fix').length"
# The focus on a problem of the list drawn after a fix: the Fix clicked had it, in the list before.
ON_PROBLEM = "document.activeElement.matches('#diagnostics li > button:first-child')"


def native_fix(data):
    path = write("native-fix.vdb", data)
    run_native("VelmoCheck", ["--fix", "native-fix.vdb"], work)
    with open(path, "rb") as f:
        return f.read()


def saved_source(name):
    by_id("save-source").click()
    return downloaded(name)


def open_source(name, data):
    by_id("open").send_keys(write(name, data))
    wait_for(f"return document.getElementById('open-message').textContent.startsWith('Opened {name}')", f"{name} opened")
    idle()  # and checked


def fix_all_as_native():
    """Fix all on each source gives, byte for byte, what VelmoCheck --fix writes, and the boards and
    Build follow it; Bring back gives the source as it was."""
    for i, (what, data) in enumerate(SOURCES):
        name = f"fix{i}"
        open_source(f"{name}.vdb", data)
        check(by_id("fix-all").is_displayed(), f"{what}: Fix all is offered")
        by_id("fix-all").click()
        wait_for("return document.getElementById('fix-all').hidden", f"{what}: nothing left to fix")
        want = native_fix(data)
        got = saved_source(f"{name}.vdb")
        check(got == want, f"{what}: the same bytes as VelmoCheck --fix ({len(got)} and {len(want)})")
        by_id("bring-back").click()
        wait_for("return !document.getElementById('fix-all').hidden", f"{what}: the fixes offered again")
        check(saved_source(f"{name}.vdb") == data, f"{what}: Bring back gives the source as it was")
    # The last: its fixed puzzles on the boards, and Build builds them.
    by_id("fix-all").click()
    wait_for("return document.querySelectorAll('#boards .board').length === 2", "both boards once fixed")
    by_id("build").click()
    wait_for("return !document.getElementById('download').hidden", "the download")
    by_id("download").click()
    write("fixed.vdb", native_fix(SOURCES[-1][1]))
    run_native("VelmoDB", ["fixed.vdb", "fixed.pdb", "My puzzles"], work)
    with open(os.path.join(work, "fixed.pdb"), "rb") as f:
        check(downloaded(f"fix{len(SOURCES) - 1}.pdb") == f.read(), "Build builds the fixed source, as VelmoDB does")
    accessible("with the fixes made")


def fix_one_and_way_back():
    """One Fix makes that diagnostic's fix alone, withdraws a build, and is a step of the way back by
    Ctrl+Z in the source box and by Bring back."""
    data = SOURCES[-1][1]
    open_source("several.vdb", data)
    diagnostics = [json.loads(line) for line in
                   run_native("VelmoCheck", ["--format=json", "several.vdb"], work).stdout.decode().splitlines()]
    fixable = [d for d in diagnostics if d["fixes"]]
    names = driver.execute_script("return [...document.querySelectorAll('#diagnostics button.fix')].map(b => b.textContent)")
    check(names == ["Fix"] * len(fixable) and len(fixable) > 1, f"a Fix beside each fixable diagnostic: {names}")
    by_id("build").click()
    wait_for("return !document.getElementById('download').hidden", "a build")
    # The second fix, as its edits give it.
    edits = sorted(fixable[1]["fixes"][0]["edits"], key=lambda e: e["start"])
    want, at = b"", 0
    for e in edits:
        want += data[at:e["start"]] + bytes(ord(ch) for ch in e["text"])
        at = e["end"]
    want += data[at:]
    driver.find_elements(By.CSS_SELECTOR, "#diagnostics button.fix")[1].click()
    wait_for(f"{FIXES} === {len(fixable) - 1}", "one fix fewer")
    check(not by_id("download").is_displayed(), "the build is withdrawn")
    wait_for(f"return {ON_PROBLEM}", "the focus to stay in the list")
    check(saved_source("several.vdb") == want, "that fix alone is made")
    by_id("source").send_keys(Keys.CONTROL, "z")
    wait_for(f"{FIXES} === {len(fixable)}", "the fix undone")
    check(saved_source("several.vdb") == data, "Ctrl+Z in the source box undoes the fix")
    driver.find_elements(By.CSS_SELECTOR, "#diagnostics button.fix")[0].click()
    wait_for(f"{FIXES} === {len(fixable) - 1}", "one fix fewer")
    by_id("bring-back").click()
    wait_for(f"{FIXES} === {len(fixable)}", "the fix brought back")
    check(saved_source("several.vdb") == data, "and so does Bring back")


# A diagnostic of two choices and one of a line to write, as VelmoCheck's JSON gives them: the page
# is handed them through its velmo.run, which scripts and tests may use.
OFFERED = [
    {"file": "source.vdb", "line": 2, "column": 2, "end_column": 3, "severity": "error", "message": "two ways",
     "notes": [], "fixes": [{"applicability": "maybe-incorrect", "edits": [{"start": 17, "end": 18, "text": "a"}]},
                            {"applicability": "maybe-incorrect", "edits": [{"start": 17, "end": 18, "text": "\u00e9"}]}]},
    {"file": "source.vdb", "line": 5, "column": None, "end_column": None, "severity": "warning", "message": "a line",
     "notes": [], "fixes": [{"applicability": "has-placeholders",
                             "edits": [{"start": 64, "end": 64, "text": "5CATEGORY\n"}]}]},
]


def choices_and_placeholder():
    """Choices are a button each, named by what they put in; a line to write is put in with the
    caret on it, selected; neither is made by Fix all."""
    source = "1**************\n2*morning*tea**\n3*On The Porch!\n4**************\n"
    driver.execute_script("""const offered = arguments[0], run = velmo.run;
        velmo.run = (program, args, files) => program === 'VelmoCheck' && args[0] === '--format=json'
          ? run(program, args, files).then(r => ({...r, stdout: new TextEncoder().encode(offered)})) : run(program, args, files);""",
                          "".join(json.dumps(d) + "\n" for d in OFFERED))
    paste("source", source)
    wait_for(f"{FIXES} === 3", "the offered fixes")
    names = driver.execute_script("return [...document.querySelectorAll('#diagnostics button.fix')].map(b => b.textContent)")
    check(names == ["Fix: 'a'", "Fix: '\u00e9'", "Fix: insert '5CATEGORY\\n'"] and not by_id("fix-all").is_displayed(),
          f"a button for each choice, and no Fix all: {names}")
    driver.find_elements(By.CSS_SELECTOR, "#diagnostics button.fix")[1].click()
    wait_for(f"return document.getElementById('source').value[17] === '\u00e9' && {ON_PROBLEM}",
             "the choice made, and the list of it")
    check(value_of("source") == source[:17] + "\u00e9" + source[18:], f"that choice: {value_of('source')[:20]!r}")
    driver.find_elements(By.CSS_SELECTOR, "#diagnostics button.fix")[2].click()
    wait_for("return document.activeElement.id === 'source'", "the caret in the line put in")
    selected = driver.execute_script("""const s = document.getElementById('source');
        return [document.activeElement.id, s.value.slice(s.selectionStart, s.selectionEnd)];""")
    check(selected == ["source", "5CATEGORY"], f"the caret in the inserted line, selected: {selected}")


CASES = [fix_all_as_native, fix_one_and_way_back, choices_and_placeholder]
