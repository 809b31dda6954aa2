#!/usr/bin/python3
"""Starts the built program as a user does, opens the options with the
toolbar button "Program Options", clicks "DataFile Maint" and checks the
status bar, the backup set on disk (every copy whole, its check file
saying it passed) and that the copies restored under their own names pass
tvdbf's index check.

usage: session.sh /usr/bin/python3 maintenance.py TIPVAULT TVDBF"""
import os, shutil, subprocess, sys, time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from program import add_entries, check_index, check_no_error, fail, prepare, running, tree_ready, ui  # noqa: E402

ENTRIES = [
    {"nodeid": 1, "parentid": 0, "keywords": "Notes", "is_folder": True, "is_tip": False, "favourite": " "},
    {"nodeid": 2, "parentid": 1, "keywords": "Kept", "is_folder": False, "is_tip": True, "favourite": "N",
     "info": "a tip that stays"},
    {"nodeid": 3, "parentid": 1, "keywords": "   ", "is_folder": False, "is_tip": True, "favourite": "N",
     "info": "a tip whose name was lost"},
]
DONE = "On Demand Datafile maintenance complete."


def options_button(app):
    for b in ui.find_all(app, "push button", "Options"):
        return b
    for b in ui.find_all(app, "push button"):
        try:
            if b.description == "Program Options":
                return b
        except Exception:
            pass
    raise LookupError("no toolbar button \"Program Options\"")


def main():
    tipvault, tvdbf = sys.argv[1], sys.argv[2]
    work, env = prepare(tipvault)
    add_entries(work, env, tvdbf, ENTRIES)

    with running(work, env) as proc:
        app = ui.app("tipvault", 60)
        notes = tree_ready(app, "Notes")
        ui.click(options_button(app))
        ui.click(ui.find(app, "page tab", "DataFile Backups", timeout=20))
        maint = ui.find(app, "push button", "DataFile Maint", timeout=20)
        ui.wait(lambda: ui.enabled(maint) and ui.showing(maint), 20, "\"DataFile Maint\" to be enabled")
        day = time.strftime("%Y.%m.%d")
        ui.click(maint)
        try:
            ui.find(app, "label", DONE, timeout=60)
        except LookupError:
            fail(work, "the status bar never said the maintenance was complete")
        check_no_error(work, app)
        # The backups tree lists the set under one date.
        ui.find(app, None, "DataFile BackUps", timeout=10)

    for stem in ("tips.dbf", "tips.dbt", "tips.dbi", "sysvar.dbf"):
        if not os.path.exists(os.path.join(work, f"{stem}.{day}")):
            fail(work, f"no backup copy {stem}.{day}")
    with open(os.path.join(work, f"backupset.chk.{day}")) as f:
        if "state passed\n" not in f.read():
            fail(work, "the backup set did not pass its check")
    restored = os.path.join(work, "restored")
    os.mkdir(restored)
    for stem, name in (("tips.dbf", "tips.dbf"), ("tips.dbt", "tips.dbt"), ("tips.dbi", "tips.mdx")):
        shutil.copy(os.path.join(work, f"{stem}.{day}"), os.path.join(restored, name))
    check_index(work, tvdbf, os.path.join(restored, "tips.dbf"))
    check_index(work, tvdbf, os.path.join(work, "tips.dbf"))
    # The tip without a name went in the run, from the table and its copy.
    for table in (os.path.join(work, "tips.dbf"), os.path.join(restored, "tips.dbf")):
        dump = subprocess.run([tvdbf, "dump", table], capture_output=True, text=True, check=True).stdout
        if "a tip whose name was lost" in dump or "a tip that stays" not in dump:
            fail(work, f"{table} still holds the tip without a name, or lost the other")
    shutil.rmtree(work, ignore_errors=True)
    print("ok")


if __name__ == "__main__":
    main()
