#!/usr/bin/python3
"""In-browser times of the page's work on a 65534-puzzle pack: VelmoLayout
on its phrases, VelmoCheck and VelmoDB on its source, VelmoCheck again on a
source of as many puzzles with two warnings each, each through
velmo.run in headless chromium (the programs in the page's Web Worker),
median of several runs; beside them the native programs' times on the same
files, as processes, and the goal: the page within 3 times the native time.
Then a 60 MB source opened by the page's file input, as an author opens it:
the longest frame the page stays frozen for, whose goal is a second.
Run through bench/run.sh.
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
             ("warned", "VelmoCheck", ["warned.vdb"], "warned.vdb", "warned")]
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
    for name, program, args, file, data in steps:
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
    for _ in range(3):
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
    gap = statistics.median(gaps)
    print(f"  open    {os.path.getsize(sixty) / 1e6:.0f} MB source       longest frame {gap:6.0f} ms, opened, checked and "
          f"drawn in {statistics.median(opened):.1f} s: within 1 s: {'met' if gap <= 1000 else 'MISSED'}")
finally:
    driver.quit()
