"""Files: the author's text saved, sources, phrases and databases opened by
the picker or a drop, what is not text refused with nothing touched, and
download names every file system takes."""
from harness import *  # noqa: F401,F403


def shown():
    return (value_of("phrases"), value_of("source"), value_of("filename"), value_of("description"))


def save_phrases_and_source():
    """Save phrases and Save source give the author's text as files."""
    type_phrases()
    by_id("save-phrases").click()
    check(downloaded("puzzles.txt") == PHRASES.encode("utf-8"), "Save phrases gives the phrases in UTF-8")
    by_id("save-source").click()
    check(downloaded("puzzles.vdb") == laid, "Save source gives the source as VelmoDB reads it")


def not_text_refused():
    """What is not text is refused, and nothing the author has changes, the file name included;
    the page never freezes meanwhile. Phrases saved as Windows-1252 get VelmoLayout's own word."""
    paste("phrases", "Place | Lake Geneva\n")
    wait_for("return document.getElementById('source').value.includes('Lake Geneva')", "the phrase's source")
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
    said = by_id("open-message").text
    check("latin.txt:1: error: invalid UTF-8 in the phrase at column 10 (byte 0xDC); save the file as UTF-8" in said,
          f"VelmoLayout says how to save the phrases: {said!r}")
    check(shown() == kept, "and nothing changes")


def long_file_name():
    """A file name no file system takes is shortened, and the download saves."""
    paste("phrases", "Place | Lake Geneva\n")
    by_id("filename").clear()
    by_id("filename").send_keys("n" * 300)
    by_id("build").click()
    wait_for("return !document.getElementById('download').hidden", "the long-named build")
    link = by_id("download")
    check(link.get_attribute("download") == "n" * 120 + ".pdb" and "shortened to 120" in by_id("summary").text,
          f"the file name shortened: {len(link.get_attribute('download'))} characters")
    link.click()
    check(len(downloaded("n" * 120 + ".pdb")) == 96 + 83, "and the database saved")


def database_opened():
    """A database opened: VelmoDump's source and its boards; one VelmoDump refuses, its message."""
    by_id("open").send_keys(os.path.join(work, "native.pdb"))
    wait_for("return document.getElementById('open-message').textContent.includes('native.pdb')", "the dump")
    dumped = run_native("VelmoDump", ["native.pdb"], work).stdout
    check(value_of("source").encode("cp1252") == dumped, "a database opens as VelmoDump's source")
    wait_for("return document.querySelectorAll('#boards .board').length === 3", "the dumped boards")
    check(boards() == want, "and as the same boards")
    by_id("open").send_keys(write("junk.pdb", b"not a database"))
    wait_for("return document.getElementById('open-message').textContent.includes('junk.pdb')", "the refusal")
    said = driver.execute_script("return document.getElementById('open-message').textContent;")
    check(said == "ERROR:  junk.pdb is no puzzle database: the file is too short for a database header!",
          f"VelmoDump's refusal: {said!r}")


def database_rebuilt():
    """A database whose name the handheld's character set spells: the description comes back,
    and building it again unchanged gives the very same bytes."""
    name = "R\u00e4tsel f\u00fcr M\u00fc\u00dfigg\u00e4nger"
    run_native("VelmoDB", ["pack.vdb", "raetsel.pdb", name.encode("cp1252")], work)
    with open(os.path.join(work, "raetsel.pdb"), "rb") as f:
        original = f.read()
    by_id("open").send_keys(os.path.join(work, "raetsel.pdb"))
    wait_for("return document.getElementById('open-message').textContent.includes('raetsel.pdb')", "the Rätsel dump")
    check(value_of("description") == name, f"the description comes back: {value_of('description')!r}")
    check(name in by_id("open-message").text, f"the name shown as the handheld shows it: {by_id('open-message').text!r}")
    by_id("build").click()
    wait_for("return !document.getElementById('download').hidden", "the rebuilt database")
    by_id("download").click()
    check(downloaded("raetsel.pdb") == original, "opened and built again, the same bytes")


def lone_returns():
    """A source whose lines end in a return alone is shown as VelmoDB reads it: kept from edits
    until converted, and then read as the text area shows it."""
    by_id("open").send_keys(write("returns.vdb", laid.replace(b"\n", b"\r")))
    wait_for("return !document.getElementById('convert-returns').hidden", "the returns flagged")
    check(by_id("source").get_attribute("readonly") is not None and "carriage return" in by_id("source-note").text,
          "a source of lone returns is flagged and kept from edits")
    check(wait_for("return document.getElementById('diagnostics-count').textContent !== '' && "
                   "document.querySelectorAll('#boards .board').length === 0", "no board"),
          "and built as VelmoDB reads it: no puzzle")
    by_id("convert-returns").click()
    wait_for("return document.querySelectorAll('#boards .board').length === 3", "the converted boards")
    check(by_id("source").get_attribute("readonly") is None, "converted, it can be edited")


CASES = [save_phrases_and_source, not_text_refused, long_file_name, database_opened, database_rebuilt, lone_returns]
