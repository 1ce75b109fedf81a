#!/usr/bin/python3
"""In-browser times of the page's work on a 65534-puzzle pack: VelmoLayout
on its phrases, VelmoCheck and VelmoDB on its source, VelmoCheck again on a
source of as many puzzles with two warnings each, each through
velmo.run in headless chromium (the programs in the page's Web Worker),
median of several runs; beside them the native programs' times on the same
files, as processes, and the goal: the page within 3 times the native time.
Then a 60 MB source opened by the page's file input, as an author opens it:
the longest frame the page stays frozen for, whose goal is a second.
Then typing into the phrases of the same pack, at the box's end and in its
middle: the longest frame of each keystroke and of all that follows it
(layout, boards, check, save), beside a plain text area holding the same
text, of the same size, in the same browser; the goal: the page adds at
most 16 ms to the longest frame.
Run through bench/run.sh; VELMODB_BENCH_PARTS (programs,open,typing) runs
some of them.
    web.py VELMODB_HTML SOURCE.vdb [runs [NATIVE_BUILD_DIR]]"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import chromium  # noqa: E402

page, source = (os.path.abspath(a) for a in sys.argv[1:3])
runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
native = os.path.abspath(sys.argv[4]) if len(sys.argv) > 4 else None
phrases = "".join(f"Cat {i} | Morning tea number {i} on the porch\n" for i in range(65534)).encode()
# A tab in two rows of every puzzle: 131,068 warnings, 18 MB of them, which
# the page collects from VelmoCheck's output.
warned = "".join(f"1**************\n2*{i % 9999:04d}\tword****\n3*On\tThe*Porch*\n4**************\n5Cat {i}\n"
                 for i in range(65534)).encode()
parts = os.environ.get("VELMODB_BENCH_PARTS", "programs,open,typing").split(",")
driver = chromium.start(tempfile.mkdtemp(), chromium.Requests())
driver.set_script_timeout(600)
try:
    driver.get("file://" + page)
    # The bytes go in once, as base64; each timed run hands them to the worker.
    import base64
    driver.execute_script("""const bytes = (text) => Uint8Array.from(atob(text), c => c.charCodeAt(0));
        window.bench = {phrases: bytes(arguments[0]), source: bytes(arguments[1]), warned: bytes(arguments[2])};""",
                          base64.b64encode(phrases).decode(), base64.b64encode(open(source, "rb").read()).decode(),
                          base64.b64encode(warned).decode())
    steps = [("layout", "VelmoLayout", ["phrases.txt"], "phrases.txt", "phrases"),
             ("check", "VelmoCheck", ["in.vdb"], "in.vdb", "source"),
             ("build", "VelmoDB", ["in.vdb", "out.pdb", "Bench"], "in.vdb", "source"),
             ("warned", "VelmoCheck", ["warned.vdb"], "warned.vdb", "warned"),
             # As the page lists them: one JSON object a diagnostic, its fixes with it.
             ("json", "VelmoCheck", ["--format=json", "warned.vdb"], "warned.vdb", "warned")]
    print(f"in the browser ({driver.capabilities.get('browserVersion', '?')}), {runs} runs, median:")
    work = tempfile.mkdtemp()
    with open(os.path.join(work, "phrases.txt"), "wb") as f:
        f.write(phrases)
    with open(os.path.join(work, "in.vdb"), "wb") as f:
        f.write(open(source, "rb").read())
    with open(os.path.join(work, "warned.vdb"), "wb") as f:
        f.write(warned)

    def native_ms(program, args):
        times = []
        for _ in range(runs + 1):
            started = time.perf_counter()
            subprocess.run([os.path.join(native, program), *args], cwd=work, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, check=False)
            times.append(1000 * (time.perf_counter() - started))
        return statistics.median(times[1:])
    for name, program, args, file, data in steps if "programs" in parts else []:
        times = []
        for _ in range(runs + 1):
            ms = driver.execute_async_script("""const done = arguments[arguments.length - 1];
                const t = performance.now();
                velmo.run(arguments[0], arguments[1], {[arguments[2]]: bench[arguments[3]]})
                  .then(r => done(r.status > 1 ? -1 : performance.now() - t));""", program, args, file, data)
            if ms < 0:
                raise SystemExit(f"{program} failed")
            times.append(ms)
        page_ms = statistics.median(times[1:])
        if native:
            own = native_ms(program, args)
            ratio = page_ms / own
            print(f"  {name:7s} {program:12s} {page_ms:8.1f} ms, native {own:6.1f} ms: {ratio:4.1f} x, "
                  f"within 3 x: {'met' if ratio <= 3 else 'MISSED'}")
        else:
            print(f"  {name:7s} {program:12s} {page_ms:8.1f} ms")
    # 65534 puzzles with eight lines of prose before each: 60 MB.
    prose = "// " + ("The quick brown fox jumps over the lazy dog. " * 3)[:103] + "\n"
    sixty = os.path.join(work, "sixty.vdb")
    with open(sixty, "w", encoding="ascii") as f:
        for i in range(65534):
            f.write(prose * 8 + f"1**************\n2***{i % 9999:04d}*word**\n3*On The Porch!\n4**************\n5Cat {i}\n")
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.ui import WebDriverWait
    gaps, opened = [], []
    for _ in range(3 if "open" in parts else 0):
        driver.get("file://" + page)
        driver.execute_script("""window.gap = 0; let last = performance.now();
            const tick = (t) => { window.gap = Math.max(window.gap, t - last); last = t; requestAnimationFrame(tick); };
            requestAnimationFrame(tick);""")
        started = time.perf_counter()
        driver.find_element(By.ID, "open").send_keys(sixty)
        WebDriverWait(driver, 120, poll_frequency=0.05).until(lambda d: d.execute_script(
            "return /of 65534$/.test(document.getElementById('boards-range').textContent)"))
        opened.append(time.perf_counter() - started)
        time.sleep(0.3)
        gaps.append(driver.execute_script("return window.gap;"))
    gap = statistics.median(gaps) if gaps else 0
    if gaps:
        print(f"  open    {os.path.getsize(sixty) / 1e6:.0f} MB source       longest frame {gap:6.0f} ms, opened, checked and "
              f"drawn in {statistics.median(opened):.1f} s: within 1 s: {'met' if gap <= 1000 else 'MISSED'}")

    def keystrokes(where, keys):
        """The longest frame of each key typed into the box `where` shows, at the end of its text
        and in its middle, each key with all the work it starts (the page's waits 300 ms)."""
        found = {}
        for at in ("end", "middle"):
            driver.execute_script("""const a = document.getElementById('phrases'); a.focus();
                const at = arguments[0] === 'end' ? a.value.length : a.value.indexOf('\\n', a.value.length >> 1);
                a.setSelectionRange(at, at);""", at)
            frames = []
            # The first key at a place lays the text out there: both boxes pay it once, untimed.
            where.send_keys(keys[0])
            time.sleep(1.2)
            for key in keys:
                driver.execute_script("""window.gap = 0; window.ticking = true; let last = performance.now();
                    const tick = (t) => { window.gap = Math.max(window.gap, t - last); last = t;
                      if (window.ticking) requestAnimationFrame(tick); };
                    requestAnimationFrame(tick);""")
                where.send_keys(key)
                time.sleep(1.2)
                frames.append(driver.execute_script("window.ticking = false; return window.gap;"))
            found[at] = frames
        return found
    if "typing" in parts:
        text = phrases.decode()
        driver.get("file://" + page)
        WebDriverWait(driver, 60).until(lambda d: d.execute_script("return 'ready' in document.documentElement.dataset"))
        driver.execute_script("""const a = document.getElementById('phrases'); a.value = arguments[0];
            a.dispatchEvent(new Event('input', {bubbles: true}));""", text)
        WebDriverWait(driver, 120, poll_frequency=0.05).until(lambda d: d.execute_script(
            "return /of 65534$/.test(document.getElementById('boards-range').textContent)"))
        time.sleep(1)
        box = driver.execute_script("""const a = document.getElementById('phrases'), s = getComputedStyle(a);
            return [a.offsetWidth, a.offsetHeight, s.font, s.padding, s.border, s.lineHeight];""")
        keys = list("Tea | Cup of")
        typed = keystrokes(driver.find_element(By.ID, "phrases"), keys)
        # The same text and box in a page of nothing else: what the browser itself costs.
        plain = os.path.join(work, "plain.html")
        with open(plain, "w", encoding="utf-8") as f:
            f.write(f"""<!DOCTYPE html><meta charset="utf-8"><textarea id="phrases" spellcheck="false"
                style="box-sizing: border-box; width: {box[0]}px; height: {box[1]}px; font: {box[2]};
                padding: {box[3]}; border: {box[4]}; line-height: {box[5]}"></textarea>""")
        driver.get("file://" + plain)
        driver.execute_script("document.getElementById('phrases').value = arguments[0];", text)
        time.sleep(1)
        bare = keystrokes(driver.find_element(By.ID, "phrases"), keys)
        for at in ("end", "middle"):
            added = max(typed[at]) - max(bare[at])
            print(f"  typing  {at:6s} of 65534 phrases  longest frame {max(typed[at]):5.0f} ms "
                  f"(median {statistics.median(typed[at]):4.0f}), plain text area {max(bare[at]):4.0f} ms "
                  f"(median {statistics.median(bare[at]):4.0f}): adds {added:4.0f} ms, "
                  f"within 16 ms: {'met' if added <= 16 else 'MISSED'}")
finally:
    driver.quit()
