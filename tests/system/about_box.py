#!/usr/bin/python3
"""Starts the built program as a user does and opens the About box from the
toolbar: its tree switches between the banner and the about page with the
Down and Up keys, the box is titled with the application title, and OK
closes it with the program still running; the Help button then shows the
user guide.

usage: session.sh /usr/bin/python3 about_box.py TIPVAULT TVDBF"""
import os, shutil, sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from program import add_entries, check_no_error, fail, prepare, running, tree_ready, ui  # noqa: E402

ENTRIES = [
    {"nodeid": 1, "parentid": 0, "keywords": "Docs", "is_folder": True, "is_tip": False, "favourite": " "},
]
VERSION = "Version 4.0.2 - Build 56"


def main():
    tipvault, tvdbf = sys.argv[1], sys.argv[2]
    work, env = prepare(tipvault)
    add_entries(work, env, tvdbf, ENTRIES)

    with running(work, env) as proc:
        app = ui.app("tipvault", 60)
        docs = tree_ready(app, "Docs")
        about = ui.find(app, "push button", "About", timeout=20)
        ui.click(about)

        tree = ui.find(app, None, "TreeView1", timeout=20)
        cells = [c for c in ui.find_all(tree, "table cell") if ui.name(c)]
        root = next((c for c in cells if not ui.name(c).startswith("About ")), None)
        child = next((c for c in cells if ui.name(c) == "About " + ui.name(root or tree)), None)
        if root is None or child is None:
            fail(work, f"the About tree holds {[ui.name(c) for c in cells]}")
        title = ui.name(root)
        if not ui.find_all(app, "dialog", title):
            fail(work, f"no About box titled {title!r}")

        def version_showing():
            return any(ui.showing(v) for v in ui.find_all(app, "label", VERSION))

        if version_showing():
            fail(work, "the about page is in front before the tree was used")
        ui.click(root, left_inset=30)  # the tree takes the keys
        ui.keys("Down")
        ui.wait(version_showing, 10, "Down to show the about page")
        ui.screenshot(os.path.join(work, "about.png"))
        ui.keys("Up")
        ui.wait(lambda: not version_showing(), 10, "Up to show the banner again")

        ui.click(ui.find(app, "push button", "OK"))
        ui.wait(lambda: not ui.find_all(app, None, "TreeView1"), 10, "OK to close the About box")
        if proc.poll() is not None:
            fail(work, "the program ended with the About box")

        ui.click(ui.find(app, "push button", "Help"))
        guide = ui.find(app, None, "userguide", timeout=10)
        ui.wait(lambda: ui.showing(guide) and "Keyboard shortcuts" in ui.text(guide), 10, "the user guide")
        check_no_error(work, app)
    shutil.rmtree(work, ignore_errors=True)
    print("ok")


if __name__ == "__main__":
    main()
