#!/usr/bin/python3
"""Starts the built program as a user does, bookmarks a tip with the toolbar's
Add button, shows the bookmarks panel, opens the new bookmark from it, and
after the program ends reads the table back: the tip is bookmarked and its
access date is today, the bookmark opened from an earlier run keeps its
date, and the index agrees with the records.

usage: session.sh /usr/bin/python3 bookmarks.py TIPVAULT TVDBF"""
import datetime, json, os, shutil, subprocess, sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from program import add_entries, check_index, check_no_error, fail, prepare, start, stop, tree_ready, ui  # noqa: E402

ENTRIES = [
    {"nodeid": 1, "parentid": 0, "keywords": "Docs", "is_folder": True, "is_tip": False, "favourite": " "},
    {"nodeid": 2, "parentid": 1, "keywords": "Note", "is_folder": False, "is_tip": True, "favourite": "N",
     "info": "A plain note."},
    {"nodeid": 3, "parentid": 1, "keywords": "Older", "is_folder": False, "is_tip": True, "favourite": "Y",
     "faccess": "20200101", "info": "Opened long ago."},
]








def cells(app, text):
    """The table cells of that text, left to right: the data tree comes first
    (then the folder page's contents), the bookmarks panel at the right edge
    last."""
    return sorted((c for c in ui.find_all(app, "table cell", text) if ui.showing(c)),
                  key=lambda c: ui.center(c)[0])


def main():
    tipvault, tvdbf = sys.argv[1], sys.argv[2]
    work, env = prepare(tipvault)
    tips = os.path.join(work, "tips.dbf")

    add_entries(work, env, tvdbf, ENTRIES)

    proc = start(work, env)
    today = datetime.date.today().strftime("%Y%m%d")
    try:
        app = ui.app("tipvault", 60)
        docs = tree_ready(app, "Docs")
        ui.click(docs, double=True, left_inset=30)  # opens the folder
        ui.find(app, "table cell", "Note", timeout=20)
        ui.click(cells(app, "Note")[0], left_inset=40)
        add = ui.find(app, "push button", "Add", timeout=20)
        ui.wait(lambda: ui.enabled(add), 20, "the Add button")
        ui.click(add)
        ui.wait(lambda: not ui.enabled(add), 20, "the bookmark to be added")

        ui.click(ui.find(app, "push button", "BookMarks"))
        ui.wait(lambda: cells(app, "Bookmarks"), 20, "the bookmarks panel")
        panel_left = ui.center(cells(app, "Bookmarks")[0])[0] - 60
        ui.wait(lambda: ui.center(cells(app, "Note")[-1])[0] > panel_left, 20, "the new bookmark")
        if ui.center(cells(app, "Older")[-1])[0] < panel_left:
            fail(work, "the bookmark stored before the start was not loaded")
        # Open the new bookmark from the panel: the data tree shows the tip.
        ui.click(cells(app, "Note")[-1], left_inset=40)
        ui.wait(lambda: any("A plain note." in ui.text(a) for a in ui.walk(app) if ui.role(a) == "text"), 20,
                "the tip's text")
        check_no_error(work, app)
    except (LookupError, TimeoutError) as e:
        fail(work, str(e))
    finally:
        if proc.poll() is None:
            stop(proc)

    dump = subprocess.run([tvdbf, "dump", tips], capture_output=True, text=True, check=True).stdout
    records = {r["NODEID"]: r for r in map(json.loads, dump.splitlines())}
    if records[2]["FAVOURITE"] != "Y" or records[2]["FACCESS"] != today:
        fail(work, f"the bookmarked tip was stored as {records[2]}")
    if records[3]["FACCESS"] != "20200101":
        fail(work, f"a bookmark that was not opened changed: {records[3]}")
    check_index(work, tvdbf, tips)
    shutil.rmtree(work, ignore_errors=True)
    print("ok")


if __name__ == "__main__":
    main()
