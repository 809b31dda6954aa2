#!/usr/bin/python3
"""Searches as a user does, in the built program: Ctrl+S opens the search
form, the term typed and Enter fill the search results tree; clicking the hit
shows the tip with the term selected; the results closed, "/" opens quick
find on the tip, Enter selects the term and N steps to its next occurrence.

usage: session.sh /usr/bin/python3 search.py TIPVAULT TVDBF"""
import os, shutil, sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from program import add_entries, check_no_error, fail, prepare, running, tree_ready, ui  # noqa: E402
import pyatspi  # noqa: E402

TEXT = "A cat sat here.\r\nThen the cat left, and a Cat came back."
ENTRIES = [
    {"nodeid": 1, "parentid": 0, "keywords": "Docs", "is_folder": True, "is_tip": False, "favourite": " "},
    {"nodeid": 2, "parentid": 1, "keywords": "Pets", "is_folder": False, "is_tip": True, "favourite": "N",
     "info": TEXT},
    {"nodeid": 3, "parentid": 1, "keywords": "Cars", "is_folder": False, "is_tip": True, "favourite": "N",
     "info": "Nothing of the kind."},
]








def text_pane(app):
    """The text pane: the text widget that shows the tip."""
    for acc in ui.find_all(app, "text"):
        if "cat sat" in ui.text(acc):
            return acc
    raise LookupError("no text pane showing the tip")


def selection(acc):
    t = acc.queryText()
    if t.getNSelections() == 0:
        return None
    start, end = t.getSelection(0)
    return start, t.getText(start, end)


def main():
    tipvault, tvdbf = sys.argv[1], sys.argv[2]
    work, env = prepare(tipvault)

    add_entries(work, env, tvdbf, ENTRIES)

    with running(work, env) as proc:
        app = ui.app("tipvault", 60)
        docs = tree_ready(app, "Docs")
        ui.click(docs, double=True, left_inset=30)
        ui.find(app, "table cell", "Pets", timeout=20)

        # Ctrl+S, the term, Enter.
        ui.keys("ctrl+s")
        box = ui.find(app, "text", "searchbox", timeout=20)
        ui.wait(lambda: box.getState().contains(pyatspi.STATE_FOCUSED), 10, "the search box to take the focus")
        ui.type_text("cat")
        ui.keys("Return")
        results = ui.find(app, "table cell", "Search Results Global (cat)", timeout=30)
        if ui.find_all(app, "text", "searchbox"):
            fail(work, "the search form stayed open")
        ui.click(results, double=True, left_inset=40)  # opens the results node

        # The hit is the lower of the two "Pets": the data tree is above the results.
        hit = max(ui.find_all(app, "table cell", "Pets"), key=lambda w: ui.center(w)[1])
        ui.click(hit, left_inset=40)
        ui.wait(lambda: selection(text_pane(app)) == (2, "cat"), 20, "the hit's term to be selected")

        # Close the results; quick find on the tip: "/", the term, Enter, N.
        ui.click(ui.find(app, "push button", "X", timeout=10))
        ui.wait(lambda: not ui.find_all(app, "table cell", "Search Results Global (cat)"), 20,
                "the results to close")
        pets = ui.find(app, "table cell", "Pets", timeout=10)
        ui.click(pets, left_inset=40)
        ui.keys("slash")
        quick = ui.find(app, "text", "quickfind_box", timeout=20)
        ui.wait(lambda: ui.showing(quick), 10, "the quick find box")
        ui.type_text("cat")
        ui.keys("Return")
        ui.find(app, None, None, contains="..Found... Nn key for next occurance.", timeout=20)
        pane = text_pane(app)
        ui.wait(lambda: selection(pane) == (2, "cat"), 20, "quick find to select the term")
        ui.keys("n")
        ui.wait(lambda: selection(pane) == (25, "cat"), 20, "N to select the next occurrence")
        check_no_error(work, app)
    shutil.rmtree(work, ignore_errors=True)
    print("ok")


if __name__ == "__main__":
    main()
