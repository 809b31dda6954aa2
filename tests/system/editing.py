#!/usr/bin/python3
"""Starts the built program as a user does and makes a note the way a new
user would: a folder under the top node through New Folder and its input
box, then a tip in it through New Tip and the add dialog. The tables are
then read back with tvdbf and their index checked.

usage: session.sh /usr/bin/python3 editing.py TIPVAULT TVDBF"""
import json, os, shutil, subprocess, sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from program import check_index, check_no_error, fail, prepare, running, ui  # noqa: E402






def main():
    tipvault, tvdbf = sys.argv[1], sys.argv[2]
    work, env = prepare(tipvault)
    with running(work, env) as proc:
        app = ui.app("tipvault", 60)
        new_folder = ui.find(app, "push button", "New Folder", timeout=60)
        ui.wait(lambda: ui.enabled(new_folder), 30, "New Folder to be offered at the top node")
        ui.click(new_folder)
        box = ui.find(app, "dialog", "Create New Folder", timeout=20)
        ui.click(ui.find(box, "text"))
        ui.type_text("Recipes")
        ui.keys("Return")
        folder = ui.find(app, "table cell", "Recipes", timeout=20)
        ui.click(folder, left_inset=30)

        new_tip = ui.find(app, "push button", "New Tip", timeout=10)
        ui.wait(lambda: ui.enabled(new_tip), 20, "New Tip to be offered for the folder")
        ui.click(new_tip)
        keyword = ui.find(app, None, "addkeyword", timeout=20)
        ui.click(keyword)
        ui.type_text("Pancakes")
        ui.click(ui.find(app, None, "addtext", timeout=10))
        ui.type_text("Flour, eggs")
        ui.keys("Return")
        ui.type_text("and milk")
        # The dialog's Save: the options page has buttons of that name too.
        ui.wait(lambda: any(ui.showing(b) for b in ui.find_all(app, "push button", "Save")), 10, "Save")
        ui.click(next(b for b in ui.find_all(app, "push button", "Save") if ui.showing(b)))
        ui.find(app, "table cell", "Pancakes", timeout=20)
        check_no_error(work, app)

    # Every save was written through: the tables hold both entries now.
    dump = subprocess.run([tvdbf, "dump", os.path.join(work, "tips.dbf")], capture_output=True, text=True,
                          check=True).stdout
    rows = [{k.lower(): v for k, v in json.loads(line).items()} for line in dump.splitlines() if line.startswith("{")]
    names = {r.get("keywords", "").rstrip(): r for r in rows}
    if "Recipes" not in names or "Pancakes" not in names:
        fail(work, f"the entries are not in the table: {dump}")
    if names["Pancakes"]["parentid"] != names["Recipes"]["nodeid"] or names["Recipes"]["parentid"] != 0:
        fail(work, f"the entries are not where they were made: {dump}")
    memo = subprocess.run([tvdbf, "memo", os.path.join(work, "tips.dbf"), str(names["Pancakes"]["_recno"]),
                           "info"], capture_output=True, check=True).stdout
    if b"Flour, eggs\r\nand milk" not in memo:
        fail(work, f"the tip's text is not stored with its line break: {memo!r}")
    check_index(work, tvdbf, os.path.join(work, "tips.dbf"))
    shutil.rmtree(work, ignore_errors=True)
    print("ok")


if __name__ == "__main__":
    main()
