#!/usr/bin/python3
"""Starts the built program as a user does (its own directory, its
single-instance guard, the real temporary directory and web view), opens a
folder, clicks an HTML tip and looks at the page the web view shows; a second
copy started then hands over to the first.

usage: session.sh /usr/bin/python3 html_tip.py TIPVAULT TVDBF"""
import os, shutil, subprocess, sys, tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from program import add_entries, fail, prepare, running, start, tree_ready, ui  # noqa: E402

HEADING = "Hello from an HTML tip"
ENTRIES = [
    {"nodeid": 1, "parentid": 0, "keywords": "Docs", "is_folder": True, "is_tip": False, "favourite": " "},
    {"nodeid": 2, "parentid": 1, "keywords": "Web page", "is_folder": False, "is_tip": True, "is_html": True,
     "favourite": "N", "info": f"<html><body><h1>{HEADING}</h1><p>Shown by the web view.</p></body></html>"},
]








def main():
    tipvault, tvdbf = sys.argv[1], sys.argv[2]
    work, env = prepare(tipvault)

    add_entries(work, env, tvdbf, ENTRIES)

    with running(work, env) as proc:
        app = ui.app("tipvault", 60)
        docs = tree_ready(app, "Docs")
        ui.click(docs, double=True, left_inset=30)  # opens the folder
        ui.find(app, "table cell", "Web page", timeout=20)
        # The folder page lists the tip too: the data tree is the leftmost.
        page = min(ui.find_all(app, "table cell", "Web page"), key=lambda w: ui.center(w)[0])
        ui.click(page, left_inset=40)
        # The web view's content is not on the accessibility bus: look at it.
        # A blank view is one colour; the tip's page has text on it.
        view = ui.find(app, None, "wb", timeout=30)
        shot = os.path.join(work, "page.png")

        def page_drawn():
            ui.screenshot(shot)
            e = view.queryComponent().getExtents(0)  # screen coordinates
            return e.width > 100 and ui.colours(shot, f"{e.width}x{e.height}+{e.x}+{e.y}") > 8
        try:
            ui.wait(page_drawn, 60, "the page to be drawn")
        except TimeoutError:
            fail(work, "the HTML tip's page was not shown")
        if ui.find_all(app, None, None, contains="Cannot create") or ui.find_all(app, None, None,
                                                                                 contains="Error Detected"):
            fail(work, "an error was reported")
        # The program loads the web engine with this first page, from its
        # module (the page would be drawn without it, by Qt's rich text).
        with open(os.path.join(work, "out.log"), errors="replace") as log:
            if "without the web engine" in log.read():
                fail(work, "the web view module was not loaded")
        # The guard still stands beside the page directory: a second copy
        # hands over to this one and ends.
        second = start(work, env)
        try:
            second.wait(20)
        except subprocess.TimeoutExpired:
            second.kill()
            fail(work, "a second copy started beside the first")
        if proc.poll() is not None:
            fail(work, "the first copy ended")
        page_file = os.path.join(tempfile.gettempdir(), f"tipvault-{os.geteuid()}", "blah.htm")
        with open(page_file, errors="replace") as f:
            if HEADING.lower() not in f.read():
                fail(work, "the page file does not hold the tip")
    shutil.rmtree(work, ignore_errors=True)
    print("ok")


if __name__ == "__main__":
    main()
