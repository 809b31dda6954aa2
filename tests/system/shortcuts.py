#!/usr/bin/python3
"""The keys of the main window, pressed as a user presses them in the built
program: Down and Right move through the data tree, which the program has
given the focus, and show each entry; Ctrl+R refreshes the tree; Ctrl+B shows
the selected entry again; Ctrl+Q ends the program, which writes its cache file
and leaves its table and index whole.

usage: session.sh /usr/bin/python3 shortcuts.py TIPVAULT TVDBF"""
import os, shutil, subprocess, sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from program import add_entries, check_index, check_no_error, fail, prepare, running, tree_ready, ui  # noqa: E402

TEXT = "Keys move through the tree."
ENTRIES = [
    {"nodeid": 1, "parentid": 0, "keywords": "Docs", "is_folder": True, "is_tip": False, "favourite": " "},
    {"nodeid": 2, "parentid": 1, "keywords": "Keys", "is_folder": False, "is_tip": True, "favourite": "N",
     "info": TEXT},
]


def showing_text(app, what):
    return any(what in ui.text(acc) for acc in ui.find_all(app, "text") if ui.showing(acc))


def main():
    tipvault, tvdbf = sys.argv[1], sys.argv[2]
    work, env = prepare(tipvault)

    add_entries(work, env, tvdbf, ENTRIES)
    cache = os.path.join(work, "tipvault.XML")
    os.remove(cache)

    with running(work, env) as proc:
        app = ui.app("tipvault", 60)
        docs = tree_ready(app, "Docs")
        # The tree top, named by the settings, is the node just above the folder.
        dx, dy = ui.center(docs)
        above = [c for c in ui.find_all(app, "table cell")
                 if ui.center(c)[1] < dy and abs(ui.center(c)[0] - dx) < 100]
        top = ui.name(max(above, key=lambda c: ui.center(c)[1]))

        # Down to the folder: its attributes page.
        ui.keys("Down")
        ui.find(app, "label", "Folder : [Docs]", timeout=20)
        # Right opens it, Down goes to the tip: its text.
        ui.keys("Right", "Down")
        ui.wait(lambda: showing_text(app, TEXT), 20, "the tip's text")

        # Ctrl+R rebuilds the tree and shows the tree top.
        ui.keys("ctrl+r")
        ui.wait(lambda: any(ui.showing(t) for t in ui.find_all(app, "label", top)), 20,
                f"the tree top page ({top}) after the refresh")
        ui.wait(lambda: not showing_text(app, TEXT), 20, "the tip's text to go")

        # Down to the folder and Ctrl+B: the folder page again.
        ui.keys("Down")
        ui.find(app, "label", "Folder : [Docs]", timeout=20)
        ui.keys("ctrl+b")
        ui.find(app, "label", "Folder : [Docs]", timeout=20)

        check_no_error(work, app)

        # Ctrl+Q ends the program the normal way.
        ui.keys("ctrl+q")
        try:
            rc = proc.wait(30)
        except subprocess.TimeoutExpired:
            fail(work, "Ctrl+Q did not end the program")
        if rc != 0:
            fail(work, f"the program ended with {rc}")
        if not os.path.exists(cache):
            fail(work, "the tree cache file was not written at the close")
        check_index(work, tvdbf, os.path.join(work, "tips.dbf"))
    shutil.rmtree(work, ignore_errors=True)
    print("ok")


if __name__ == "__main__":
    main()
