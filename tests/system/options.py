#!/usr/bin/python3
"""Starts the built program as a user does, opens the options with the
toolbar button, types a new application title, unticks Delete Confirmation
and saves: the window caption follows at once, and sysvar.dbf, read back with
tvdbf after the program ends, holds both.

usage: session.sh /usr/bin/python3 options.py TIPVAULT TVDBF"""
import json, os, shutil, subprocess, sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from program import add_entries, check_index, check_no_error, fail, prepare, running, ui  # noqa: E402

TITLE = "Kitchen Notes"
ENTRIES = [
    {"nodeid": 1, "parentid": 0, "keywords": "Docs", "is_folder": True, "is_tip": False, "favourite": " "},
]


def main():
    tipvault, tvdbf = sys.argv[1], sys.argv[2]
    work, env = prepare(tipvault)
    add_entries(work, env, tvdbf, ENTRIES)
    with running(work, env) as proc:
        app = ui.app("tipvault", 60)
        ui.find(app, "table cell", "Docs", timeout=60)
        options = ui.find(app, "push button", "Options", timeout=30)
        ui.wait(lambda: ui.enabled(options), 30, "the options button to be enabled")
        ui.click(options)
        title = ui.find(app, None, "apptitle", timeout=20)
        ui.wait(lambda: ui.showing(title), 20, "General Options to be shown")
        ui.click(title)
        ui.keys("End", "shift+Home")  # Ctrl+A is the About box everywhere in the window
        ui.type_text(TITLE)
        ui.click(ui.find(app, "check box", "Delete Confirmation", timeout=10), left_inset=8)
        saves = [b for b in ui.find_all(app, "push button", "Save") if ui.showing(b)]
        if len(saves) != 1:
            fail(work, f"{len(saves)} Save buttons are showing")
        save = saves[0]
        ui.wait(lambda: ui.enabled(save), 10, "Save to be enabled by the edits")
        ui.click(save)
        ui.find(app, "frame", TITLE, timeout=20)
        ui.wait(lambda: not ui.enabled(save), 10, "Save to be disabled again")
        check_no_error(work, app)

    dump = subprocess.run([tvdbf, "dump", os.path.join(work, "sysvar.dbf")], capture_output=True, text=True,
                          check=True).stdout
    rows = [{k.lower(): v for k, v in json.loads(line).items()} for line in dump.splitlines() if line.startswith("{")]
    if len(rows) != 1:
        fail(work, f"sysvar.dbf does not hold one record: {dump}")
    if rows[0]["apptitle"].rstrip() != TITLE or rows[0]["del_confir"] != "N":
        fail(work, f"the saved options are not in sysvar.dbf: {dump}")
    check_index(work, tvdbf, os.path.join(work, "tips.dbf"))
    shutil.rmtree(work, ignore_errors=True)
    print("ok")


if __name__ == "__main__":
    main()
