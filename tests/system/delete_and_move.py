#!/usr/bin/python3
"""Starts the built program as a user does, deletes a folder with its two
tips through the toolbar's Delete and its question, then moves a tip into
another folder by dragging it with the X pointer and answering the question.
The tables are then read back with tvdbf and their index checked.

usage: session.sh /usr/bin/python3 delete_and_move.py TIPVAULT TVDBF"""
import json, os, shutil, subprocess, sys, time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from program import add_entries, check_index, check_no_error, fail, prepare, running, ui  # noqa: E402

ENTRIES = [
    {"nodeid": 1, "parentid": 0, "keywords": "Docs", "is_folder": True, "is_tip": False, "favourite": " "},
    {"nodeid": 2, "parentid": 1, "keywords": "Note", "is_folder": False, "is_tip": True, "favourite": "N",
     "info": "a note to move"},
    {"nodeid": 3, "parentid": 0, "keywords": "Target", "is_folder": True, "is_tip": False, "favourite": " "},
    {"nodeid": 4, "parentid": 0, "keywords": "Trash", "is_folder": True, "is_tip": False, "favourite": " "},
    {"nodeid": 5, "parentid": 4, "keywords": "Old", "is_folder": False, "is_tip": True, "favourite": "N",
     "info": "old text"},
    {"nodeid": 6, "parentid": 4, "keywords": "Older", "is_folder": False, "is_tip": True, "favourite": "N",
     "info": "older text"},
]








def answer_yes(app, question):
    box = ui.find(app, None, None, contains=question, timeout=20)
    del box
    ui.click(ui.find(app, "push button", None, contains="Yes", timeout=10))


def in_data_tree(app, name):
    """The data tree's cell of that name: the tree on the left, not the
    folder's contents on the right."""
    ui.find(app, "table cell", name, timeout=10)
    return min(ui.find_all(app, "table cell", name), key=lambda cell: ui.center(cell)[0])


def drag(source, target):
    """Press on the source, move past the drag distance, then over the target
    in small steps, and release: as a hand on the mouse does."""
    (x0, y0), (x1, y1) = ui.center(source), ui.center(target)
    subprocess.run(["xdotool", "mousemove", str(x0), str(y0)], check=True)
    time.sleep(0.3)
    subprocess.run(["xdotool", "mousedown", "1"], check=True)
    time.sleep(0.3)
    for dx in (3, 8, 25):
        subprocess.run(["xdotool", "mousemove", str(x0 + dx), str(y0)], check=True)
        time.sleep(0.2)
    steps = 8
    for i in range(1, steps + 1):
        x = x0 + 25 + (x1 - x0 - 25) * i // steps
        y = y0 + (y1 - y0) * i // steps
        subprocess.run(["xdotool", "mousemove", str(x), str(y)], check=True)
        time.sleep(0.1)
    time.sleep(0.5)
    subprocess.run(["xdotool", "mouseup", "1"], check=True)
    time.sleep(0.5)


def main():
    tipvault, tvdbf = sys.argv[1], sys.argv[2]
    work, env = prepare(tipvault)

    add_entries(work, env, tvdbf, ENTRIES)

    with running(work, env) as proc:
        app = ui.app("tipvault", 60)
        trash = ui.find(app, "table cell", "Trash", timeout=60)
        ui.click(trash, left_inset=30)
        delete = ui.find(app, "push button", "Delete", timeout=10)
        ui.wait(lambda: ui.enabled(delete), 20, "Delete to be offered for the folder")
        ui.click(delete)
        answer_yes(app, "Delete Folder Trash and all SUB Folder")
        ui.wait(lambda: not ui.find_all(app, "table cell", "Trash"), 20, "the folder to leave the tree")
        if ui.find_all(app, "table cell", "Old"):
            fail(work, "a tip of the deleted folder is still in the tree")

        ui.click(ui.find(app, "table cell", "Docs", timeout=10), left_inset=30)
        ui.keys("plus")  # open the folder
        note = in_data_tree(app, "Note")
        ui.click(note)
        drag(note, in_data_tree(app, "Target"))
        answer_yes(app, "Please confirm... Move tip")
        time.sleep(1)
        check_no_error(work, app)

    dump = subprocess.run([tvdbf, "dump", os.path.join(work, "tips.dbf")], capture_output=True, text=True,
                          check=True).stdout
    rows = [{k.lower(): v for k, v in json.loads(line).items()} for line in dump.splitlines() if line.startswith("{")]
    names = {r.get("keywords", "").rstrip(): r for r in rows if not r.get("_deleted")}
    if set(names) != {"Docs", "Note", "Target"}:
        fail(work, f"the table does not hold what is left: {dump}")
    if names["Note"]["parentid"] != 3:
        fail(work, f"the tip was not moved: {dump}")
    with open(os.path.join(work, "tips.dbt"), "rb") as memo:
        if b"old text" in memo.read():
            fail(work, "the memo file still holds a deleted text")
    check_index(work, tvdbf, os.path.join(work, "tips.dbf"))
    shutil.rmtree(work, ignore_errors=True)
    print("ok")


if __name__ == "__main__":
    main()
