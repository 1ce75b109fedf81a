"""The page's layout: screenshots narrow and wide, light and dark, with no
sideways scrolling and every target at least 24 px square."""
from harness import *  # noqa: F401,F403


def screenshots():
    type_phrases()
    by_id("build").click()
    wait_for("return !document.getElementById('download').hidden", "the build")
    for scheme in ("light", "dark"):
        driver.execute_cdp_cmd("Emulation.setEmulatedMedia",
                               {"features": [{"name": "prefers-color-scheme", "value": scheme}]})
        for width in (320, 360, 1920):
            driver.set_window_size(width, 1100)
            driver.execute_script("window.scrollTo(0, 0);")
            time.sleep(0.3)
            overflow = driver.execute_script("return document.documentElement.scrollWidth > "
                                             "document.documentElement.clientWidth;")
            check(not overflow, f"no sideways scrolling at {width} px")
            small = driver.execute_script("""return [...document.querySelectorAll('button, input, select, a[href]')]
                .filter(e => e.offsetParent !== null).map(e => [e.id || e.textContent.slice(0, 20), e.getBoundingClientRect()])
                .filter(([, r]) => r.width < 24 || r.height < 24).map(([n, r]) => `${n} ${r.width.toFixed(0)}x${r.height.toFixed(0)}`);""")
            check(small == [], f"every target at least 24 x 24 px at {width} px: {small}")
            driver.save_screenshot(os.path.join(out, f"velmodb-{scheme}-{width}.png"))
    print(f"     screenshots in {out}")
    driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": []})
    driver.set_window_size(1280, 900)


CASES = [screenshots]
