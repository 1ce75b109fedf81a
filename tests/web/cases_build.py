"""Build: VelmoDB's summary and database, byte for byte the native one's,
withdrawn the moment an input changes."""
import json

from harness import *  # noqa: F401,F403


def fill(name, value):
    """A field typed afresh; done once the field holds it (letters typed through the input method,
    such as Cyrillic, may arrive after the keystrokes return, and a late one withdraws a build)
    and the page is done with what came before, which may move the controls."""
    field = by_id(name)
    field.clear()
    field.send_keys(value)
    wait_for(f"return document.getElementById('{name}').value === {json.dumps(value)}", f"{name} to hold {value!r}")
    idle()


def build_and_download():
    type_phrases()
    fill("description", DESCRIPTION)
    fill("filename", "pack")
    click("build")
    wait_for("return document.getElementById('summary').textContent.includes('puzzles written')", "the summary")
    summary = by_id("summary").text
    check("3 puzzles written." in summary and "- 75 bytes each." in summary, f"VelmoDB's summary: {summary!r}")
    link = by_id("download")
    check(link.get_attribute("download") == "pack.pdb", "the download is named pack.pdb")
    click(link)
    got = downloaded("pack.pdb")
    check(sha(got) == sha(native_db), f"the download is VelmoDB's database ({len(got)} bytes)")


def description_rule():
    """The description's rule as it is typed: its three reasons, and the count; VelmoDB's own
    message when it is built anyway, and no download."""
    for typed, said in (("", "Empty: the handheld needs a name of 1 to 31 characters."),
                        ("x" * 32, "32 characters: at most 31 fit the handheld's name."),
                        ("Fun \U0001F600", "'\U0001F600' is not in the handheld's character set (Windows-1252): write another character."),
                        ("Caf\u00e9 \u20ac pack", "11 of 31 characters.")):
        paste("description", typed)
        check(by_id("description-note").text == said, f"the description {typed!r}: {by_id('description-note').text!r}")
    paste("phrases", PHRASES)
    fill("description", "Zagadka \u0417")
    click("build")
    if not wait_for("return document.getElementById('summary').textContent.includes('Description is invalid.')",
                    "the invalid description"):
        print(f"     the summary: {by_id('summary').text!r}")
    check(not by_id("download").is_displayed(), "no download for an invalid description")


def build_waits_and_withdraws():
    """Build at once after a paste builds the pasted phrases; an edit withdraws the download;
    clearing the phrases removes exactly their puzzles."""
    fill("description", "Pasted")
    paste("phrases", "Place | Lake Geneva\nCity | Rome\n")
    # By keyboard: at once, while the boards may still move the button.
    press("build", Keys.ENTER)
    wait_for("return document.getElementById('summary').textContent.includes('puzzles written')", "the pasted build")
    check("2 puzzles written." in by_id("summary").text, f"Build waits for the paste: {by_id('summary').text!r}")
    link = by_id("download")
    check(link.is_displayed(), "the pasted build offers its database")
    by_id("phrases").send_keys("Sea | North Sea\n")
    check(not link.is_displayed() and by_id("summary").text == "", "an edit withdraws the download and the summary")
    wait_for("return document.querySelectorAll('#boards .board').length === 3", "the third phrase's board")
    paste("phrases", "")
    wait_for("return document.querySelectorAll('#boards .board').length === 0", "no board without phrases")
    check(value_of("source") == "", "no phrase, no source")


def partial_build():
    """A build that stops at an invalid line says so, and its database is marked partial."""
    mistake = laid.replace(b"2*lake*geneva**", b"2*lake*geneva*", 1)
    by_id("open").send_keys(write("mistake.vdb", mistake))
    wait_for("return document.querySelectorAll('#diagnostics li').length > 0", "the diagnostics")
    line = driver.execute_script("return document.querySelector('#diagnostics li').dataset.line;")
    fill("description", "Partial")
    click("build")
    wait_for("return document.getElementById('summary').textContent.includes('stopped at')", "the stopped build")
    check(f"VelmoDB stopped at line {line}" in by_id("summary").text and f"Invalid line length on line {line}!"
          in by_id("summary").text, f"the stopped build says where: {by_id('summary').text!r}")
    link = by_id("download")
    check("partial" in link.text and link.get_attribute("download") == "mistake.pdb", f"marked partial: {link.text!r}")
    accessible("after a build with diagnostics")
    run_native("VelmoDB", ["mistake.vdb", "partial.pdb", "Partial"], work)
    click(link)
    with open(os.path.join(work, "partial.pdb"), "rb") as f:
        check(downloaded("mistake.pdb") == f.read(), "the partial database is VelmoDB's")


def full_pack_dropped():
    """A pack of 65534 puzzles, dropped on the page, checked, drawn and built, the page responsive meanwhile."""
    big = []
    for i in range(65534):
        word = "".join(chr(97 + (i // 26 ** k) % 26) for k in range(4))
        big.append(f"// {i}\n1**************\n2***{word}*{word}**\n3*On The Porch!\n4**************\n5Cat {i}\n")
    path = write("big.vdb", "".join(big))
    started = time.time()
    drop(path)
    wait_for("return /of 65534$/.test(document.getElementById('boards-range').textContent)", "65534 boards")
    check(len(boards()) == 24, "only a page of boards is drawn")
    fill("description", "Big pack")
    click("build")
    wait_for("return document.getElementById('summary').textContent.includes('65534 puzzles written.')",
             "the big summary")
    print(f"     65534 puzzles opened, checked, drawn and built in {time.time() - started:.1f} s")
    press("boards-next", Keys.ENTER)
    check(by_id("boards-range").text == "Puzzles 25 to 48 of 65534", "the next page, by keyboard")


# A change while VelmoDB builds, made the moment the page hands it the source, as a person's
# keystroke, click or drop can land there: (what, the page before Build, the change). A dropped
# file changes the page once it is read, which may be after the build is done.
CHANGES = [
    ("the description", None, "const d = document.getElementById('description'); d.value += ' 2';"
                              "d.dispatchEvent(new Event('input', {bubbles: true}));"),
    ("the file name", None, "const f = document.getElementById('filename'); f.value = 'other';"
                            "f.dispatchEvent(new Event('input', {bubbles: true}));"),
    ("the phrases", None, "const a = document.getElementById('phrases'); a.value += 'Sea | North Sea\\n';"
                          "a.dispatchEvent(new Event('input', {bubbles: true}));"),
    ("the source", "source", "const a = document.getElementById('source'); a.value = a.value.replace('lake', 'pond');"
                             "a.dispatchEvent(new Event('input', {bubbles: true}));"),
    ("a dropped file", None, "const dt = new DataTransfer(); dt.items.add(new File(['// none\\n'], 'other.vdb'));"
                             "document.dispatchEvent(new DragEvent('drop', {dataTransfer: dt, bubbles: true, cancelable: true}));"),
    ("Start afresh", None, "document.getElementById('start-afresh').click();"),
    ("Bring it back", "afresh", "document.getElementById('bring-back').click();"),
]


def changes_while_building():
    """Whatever changes while Build runs withdraws what it gives: no download, and the page says
    why, for every kind of change; built again, the download is of what is shown."""
    for what, before, change in CHANGES:
        fresh()
        if before == "afresh":
            type_phrases()
            driver.execute_script("document.getElementById('start-afresh').click();")
            wait_for("return !document.getElementById('bring-back').hidden", "Bring it back offered")
            paste("phrases", "Sea | North Sea\n")
            wait_for("return document.querySelectorAll('#boards .board').length === 1", "the new phrase's board")
        elif before == "source":
            by_id("open").send_keys(os.path.join(work, "pack.vdb"))
            wait_for("return document.querySelectorAll('#boards .board').length === 3", "the opened source")
        else:
            type_phrases()
        driver.execute_script("""const change = new Function(arguments[0]);
            const run = velmo.run;
            velmo.run = function (program, args, files) {
              const result = run.call(this, program, args, files);
              if (program === 'VelmoDB' && args[1] !== 'preview.pdb') { velmo.run = run; change(); }
              return result;
            };""", change)
        click("build")
        wait_for("return document.getElementById('open-message').textContent.includes('Opened other.vdb')"
                 if what == "a dropped file" else
                 "return document.getElementById('summary').textContent.includes('changed while VelmoDB built')",
                 f"the build withdrawn after {what}")
        idle()
        link = by_id("download")
        check(not link.is_displayed() and link.get_attribute("href") is None,
              f"{what} changed while Build runs: no download ({by_id('summary').text!r})")
    # Built again after the last change (the phrases brought back): their database.
    click("build")
    wait_for("return !document.getElementById('download').hidden", "the build of what is shown")
    check("3 puzzles written." in by_id("summary").text, f"built again, what is shown: {by_id('summary').text!r}")


def run_gives_bytes():
    """velmo.run, for scripts: the streams and every file as Uint8Array."""
    kinds = driver.execute_async_script("""const done = arguments[arguments.length - 1];
        velmo.run('VelmoDB', ['a.vdb', 'a.pdb', 'Kinds'], {'a.vdb': new TextEncoder().encode(arguments[0])})
          .then(r => done([r.status, ...['stdout', 'stderr'].map(k => `${k} ${r[k].constructor.name}`),
                           ...Object.keys(r.files).sort().map(k => `${k} ${r.files[k].constructor.name}`)]));""",
                                       laid.decode("cp1252"))
    check(kinds == [0, "stdout Uint8Array", "stderr Uint8Array", "a.pdb Uint8Array", "a.vdb Uint8Array",
                    "velmodb.tmp Uint8Array"], f"velmo.run gives bytes: {kinds}")


CASES = [build_and_download, description_rule, build_waits_and_withdraws, partial_build, full_pack_dropped,
         changes_while_building, run_gives_bytes]
