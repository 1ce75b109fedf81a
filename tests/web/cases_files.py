"""Files: the author's text saved, sources, phrases and databases opened by
the picker or a drop, what is not text refused with nothing touched, and
download names every file system takes."""
import json

from harness import *  # noqa: F401,F403


def shown():
    return (value_of("phrases"), value_of("source"), value_of("filename"), value_of("description"))


def save_phrases_and_source():
    """Save phrases and Save source give the author's text as files."""
    type_phrases()
    click("save-phrases")
    check(downloaded("puzzles.txt") == PHRASES.encode("utf-8"), "Save phrases gives the phrases in UTF-8")
    click("save-source")
    check(downloaded("puzzles.vdb") == laid, "Save source gives the source as VelmoDB reads it")


def not_text_refused():
    """What is not text is refused, and nothing the author has changes, the file name included;
    the page never freezes meanwhile. Phrases saved as Windows-1252 get VelmoLayout's own word."""
    paste("phrases", "Place | Lake Geneva\n")
    wait_for("return document.getElementById('source').value.includes('Lake Geneva')", "the phrase's source")
    idle()
    kept = shown()
    rng = __import__("random").Random(7)
    photo = b"\x89PNG\r\n\x1a\n" + bytes(rng.getrandbits(8) for _ in range(500_000))
    for name, size in (("photo.png", None), ("noise.txt", 5 << 20), ("noise.vdb", 50 << 20)):
        path = write(name, photo if size is None else os.urandom(size))
        gap = longest_frame_while(lambda: by_id("open").send_keys(path) or wait_for(
            f"return document.getElementById('open-message').textContent.includes('{name} is not opened')",
            f"{name} refused"))
        now = shown()
        check(now == kept, f"{name} changes nothing {[(a[:40], b[:40]) for a, b in zip(kept, now) if a != b]}")
        check(gap < 1000, f"no frame longer than a second while {name} is refused ({gap:.0f} ms)")
    by_id("open").send_keys(write("latin.txt", "People | \u00dcber Caf\u00e9\n".encode("cp1252")))
    wait_for("return document.getElementById('open-message').textContent.includes('latin.txt is not opened')",
             "the Windows-1252 phrases refused")
    idle()
    said = by_id("open-message").text
    check("latin.txt:1: error: invalid UTF-8 in the phrase at column 10 (byte 0xDC); save the file as UTF-8" in said,
          f"VelmoLayout says how to save the phrases: {said!r}")
    check(shown() == kept, "and nothing changes")


def long_file_names():
    """A file name longer than a browser saves (255 bytes of UTF-8 less the 11 of the name it
    downloads to first) is shortened a whole character at a time, the author is told, and the
    download saves."""
    paste("phrases", "Place | Lake Geneva\n")
    for typed, kept in (("n" * 300, "n" * 240), ("\u6f22" * 100, "\u6f22" * 80),
                        ("\U0001F600" * 70, "\U0001F600" * 60), ("\u00e9" * 121, "\u00e9" * 120)):
        by_id("filename").clear()
        by_id("filename").send_keys(typed)
        # Letters typed through the input method may land after the keystrokes return.
        wait_for(f"return document.getElementById('filename').value === {json.dumps(typed)}", "the typed name")
        click("build")
        wait_for("return !document.getElementById('download').hidden", "the long-named build")
        link = by_id("download")
        name = link.get_attribute("download")
        check(name == kept + ".pdb" and "shortened" in by_id("summary").text
              and f"first {len(kept)} characters" in by_id("filename-note").text,
              f"a name of {len(typed.encode())} bytes shortened to {len(name.encode())}: {by_id('filename-note').text!r}")
        click(link)
        check(len(downloaded(kept + ".pdb")) == 96 + 83, "and the database saved")
    by_id("filename").clear()
    by_id("filename").send_keys("\u00e9" * 120)
    wait_for("return document.getElementById('filename').value === '\u00e9'.repeat(120)", "the typed name")
    check(by_id("filename-note").text == "", "a name that fits is not shortened")


def database_opened():
    """A database opened: VelmoDump's source and its boards; one VelmoDump refuses, its message."""
    by_id("open").send_keys(os.path.join(work, "native.pdb"))
    wait_for("return document.getElementById('open-message').textContent.includes('native.pdb')", "the dump")
    idle()
    dumped = run_native("VelmoDump", ["native.pdb"], work).stdout
    check(value_of("source").encode("cp1252") == dumped, "a database opens as VelmoDump's source")
    wait_for("return document.querySelectorAll('#boards .board').length === 3", "the dumped boards")
    check(boards() == want, "and as the same boards")
    by_id("open").send_keys(write("junk.pdb", b"not a database"))
    wait_for("return document.getElementById('open-message').textContent.includes('junk.pdb')", "the refusal")
    said = driver.execute_script("return document.getElementById('open-message').textContent;")
    check(said == "ERROR:  junk.pdb is no puzzle database: the file is too short for a database header!",
          f"VelmoDump's refusal: {said!r}")


def databases_rebuilt():
    """A database opened and built again unchanged gives the very same bytes, whatever its name's
    bytes: the handheld's characters, a name written in UTF-8 on Linux (bytes Windows-1252 leaves
    unassigned among them), control bytes and a line break, which the field cannot show."""
    for file, name, shown in (
            ("raetsel", "R\u00e4tsel f\u00fcr M\u00fc\u00dfigg\u00e4nger".encode("cp1252"), None),
            ("lodz", "\u0141\u00f3d\u017a".encode("utf-8"), "\u00c5\u0081\u00c3\u00b3d\u00c5\u00ba"),
            ("proverbs", "\u041f\u043e\u0441\u043b\u043e\u0432\u0438\u0446\u044b".encode("utf-8"), None),
            ("unassigned", b"\x81\x8d\x8f\x90\x9d \\ \x01\x7f", None),
            ("broken", b"two\nlines", "twolines")):
        run_native("VelmoDB", ["pack.vdb", f"{file}.pdb", name], work)
        with open(os.path.join(work, f"{file}.pdb"), "rb") as f:
            original = f.read()
        by_id("open").send_keys(os.path.join(work, f"{file}.pdb"))
        wait_for(f"return document.getElementById('open-message').textContent.includes('{file}.pdb')", f"{file}.pdb")
        idle()
        if shown:
            check(value_of("description") == shown, f"{file}: the description shown {value_of('description')!r}")
        if file == "raetsel":
            check(value_of("description") == name.decode("cp1252") and name.decode("cp1252") in by_id("open-message").text,
                  f"the name as the handheld shows it: {by_id('open-message').text!r}")
        click("build")
        wait_for("return !document.getElementById('download').hidden", f"{file} rebuilt")
        click("download")
        check(downloaded(f"{file}.pdb") == original, f"{file}.pdb ({name!r}) opened and built again: the same bytes")
    check("line break" in by_id("description-note").text, f"the line break told: {by_id('description-note').text!r}")


def phrase_line_ends():
    """Phrase files reach VelmoLayout as their bytes: ends in CR LF open as with line feeds, a
    file of returns alone is refused as VelmoLayout refuses it, and nothing changes."""
    phrases = b"Place | Lake Geneva\nCity | Rome\n"
    write("lf.txt", phrases)
    native_boards = run_native("VelmoLayout", ["lf.txt"], work).stdout
    by_id("open").send_keys(write("crlf.txt", phrases.replace(b"\n", b"\r\n")))
    wait_for("return document.querySelectorAll('#boards .board').length === 2", "the CR LF phrases' boards")
    check(value_of("source").encode("cp1252") == native_boards.replace(b"lf.txt", b"phrases.txt"),
          "CR LF phrases laid out as VelmoLayout lays them out")
    paste("phrases", "Sea | North Sea\n")
    wait_for("return document.querySelectorAll('#boards .board').length === 1", "the typed phrase")
    idle()
    kept = shown()
    by_id("open").send_keys(write("returns.txt", phrases.replace(b"\n", b"\r")))
    wait_for("return document.getElementById('open-message').textContent.includes('returns.txt is not opened')",
             "the returns refused")
    said = by_id("open-message").text
    idle()
    check(said == "returns.txt is not opened as phrases: returns.txt:1: error: control character U+000D in the "
                  "phrase at column 20", f"VelmoLayout's refusal: {said!r}")
    check(shown() == kept and len(boards()) == 1, "and nothing changes")


def dropped_files():
    """Of files dropped at once the first is opened and the others named as not opened; a file
    the browser cannot read is named as not opened, and nothing changes."""
    paths = [write("first.vdb", laid), write("second.txt", PHRASES), os.path.join(work, "native.pdb")]
    drop(*paths)
    wait_for("return document.querySelectorAll('#boards .board').length === 3", "the first file's boards")
    idle()
    said = by_id("open-message").text
    check(said.startswith("Opened first.vdb as puzzle source. Not opened: second.txt, native.pdb.")
          and value_of("source").encode("cp1252") == laid and value_of("phrases") == "",
          f"the first opened, the others named: {said!r}")
    kept = shown()
    gone = write("gone.vdb", laid)
    drop(gone, before=lambda: os.remove(gone))
    wait_for("return document.getElementById('open-message').textContent.includes('gone.vdb is not opened')",
             "the unreadable file refused")
    idle()
    check("could not read it" in by_id("open-message").text and shown() == kept,
          f"an unreadable file is named, and nothing changes: {by_id('open-message').text!r}")


def large_source_opened():
    """A source of 60 MB opens whole: checked, drawn and kept from storage, the page responsive
    (its longest frame is printed; bench/web.py holds the goal)."""
    prose = "// " + ("The quick brown fox jumps over the lazy dog. " * 3)[:103] + "\n"
    puzzles = []
    for i in range(65534):
        word = "".join(chr(97 + (i // 26 ** k) % 26) for k in range(4))
        puzzles.append(prose * 8 + f"1**************\n2***{word}*{word}**\n3*On The Porch!\n4**************\n5Cat {i}\n")
    path = write("sixty.vdb", "".join(puzzles))
    size = os.path.getsize(path)
    gap = longest_frame_while(lambda: by_id("open").send_keys(path) or wait_for(
        "return /of 65534$/.test(document.getElementById('boards-range').textContent)", "65534 boards"))
    idle()
    print(f"     {size / 1e6:.0f} MB opened, longest frame {gap:.0f} ms")
    check(f"({size} bytes)" in by_id("source-note").text and by_id("diagnostics-count").text == "No problem found.",
          f"the {size // 1000000} MB source opened whole: {by_id('source-note').text!r}")
    click("start-afresh")
    idle()


def many_warnings():
    """A source of 131,068 warnings: the first 1000 listed, and VelmoCheck's own count."""
    path = write("warned.vdb", "".join(f"1**************\n2*{i % 9999:04d}\tword****\n3*On\tThe*Porch*\n"
                                       f"4**************\n5Cat {i}\n" for i in range(65534)))
    by_id("open").send_keys(path)
    wait_for("return /of 65534$/.test(document.getElementById('boards-range').textContent)", "65534 boards")
    idle()
    listed = driver.execute_script("return document.querySelectorAll('#diagnostics li').length;")
    check(listed == 1000 and by_id("diagnostics-count").text == "0 errors, 131068 warnings, the first 1000 shown.",
          f"{listed} listed: {by_id('diagnostics-count').text!r}")
    click("start-afresh")
    idle()


def lone_returns():
    """A source whose lines end in a return alone is shown as VelmoDB reads it: kept from edits
    until converted, and then read as the text area shows it."""
    by_id("open").send_keys(write("returns.vdb", laid.replace(b"\n", b"\r")))
    wait_for("return !document.getElementById('convert-returns').hidden", "the returns flagged")
    idle()
    check(by_id("source").get_attribute("readonly") is not None and "carriage return" in by_id("source-note").text,
          "a source of lone returns is flagged and kept from edits")
    check(wait_for("return document.getElementById('diagnostics-count').textContent !== '' && "
                   "document.querySelectorAll('#boards .board').length === 0", "no board"),
          "and built as VelmoDB reads it: no puzzle")
    click("convert-returns")
    wait_for("return document.querySelectorAll('#boards .board').length === 3", "the converted boards")
    idle()
    check(by_id("source").get_attribute("readonly") is None, "converted, it can be edited")


CASES = [save_phrases_and_source, not_text_refused, long_file_names, database_opened, databases_rebuilt, lone_returns,
         phrase_line_ends, dropped_files, large_source_opened, many_warnings]
