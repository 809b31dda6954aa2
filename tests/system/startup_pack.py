#!/usr/bin/python3
"""Starts the built program as a user does and kills it (SIGKILL) while it
holds the tables: the table's header shows it open, and the next start packs
the table and rebuilds its index. A start after a clean end (the session's
end, SIGTERM) leaves the table, its memo file and its index as they are.
The table is read back with tvdbf and its index checked.

usage: session.sh /usr/bin/python3 startup_pack.py TIPVAULT TVDBF"""
import os, shutil, subprocess, sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from program import add_entries, check_index, fail, prepare, running, start, stop, ui  # noqa: E402

ENTRIES = [
    {"nodeid": 1, "parentid": 0, "keywords": "Docs", "is_folder": True, "is_tip": False, "favourite": " "},
    {"nodeid": 2, "parentid": 1, "keywords": "Note", "is_folder": False, "is_tip": True, "favourite": "N",
     "info": "a note"},
    {"nodeid": 3, "parentid": 0, "keywords": "Other", "is_folder": True, "is_tip": False, "favourite": " "},
]
OPEN_MARK = 14  # the header byte a session holds set


def open_mark(tips):
    with open(tips, "rb") as f:
        return f.read()[OPEN_MARK]


def state(path):
    st = os.stat(path)
    return st.st_ino, st.st_size, st.st_mtime_ns


def started():
    """Waits for the started program's tree; returns the application."""
    app = ui.app("tipvault", 60)
    docs = ui.find(app, "table cell", "Docs", timeout=60)
    ui.wait(lambda: ui.enabled(docs), 60, "the tree to be enabled")
    return app


def main():
    tipvault, tvdbf = sys.argv[1], sys.argv[2]
    work, env = prepare(tipvault)
    tips, memo, index = (os.path.join(work, "tips." + ext) for ext in ("dbf", "dbt", "mdx"))
    add_entries(work, env, tvdbf, ENTRIES)
    with running(work, env) as proc:
        started()
        if open_mark(tips) != 1:
            fail(work, "the table is not marked open while the program holds it")
        proc.kill()  # as a crash or a power cut ends it
        proc.wait(30)
        if open_mark(tips) != 1:
            fail(work, "the killed session's mark is gone")
        before = state(tips)

        proc = start(work, env)
        started()
        stop(proc)
        after = state(tips)
        if after[0] == before[0]:
            fail(work, "the start after the kill did not pack the table")
        if open_mark(tips) != 0:
            fail(work, "the clean end left the table marked open")
        check_index(work, tvdbf, tips)

        # The table's own file is written at the open and the close (its
        # mark): it must be the same file of the same size; the memo file and
        # the index must not have been touched.
        files = [state(tips)[:2], state(memo), state(index)]
        proc = start(work, env)
        started()
        stop(proc)
        if [state(tips)[:2], state(memo), state(index)] != files:
            fail(work, "a start after a clean end packed the table or rebuilt its index")
    dump = subprocess.run([tvdbf, "dump", tips], capture_output=True, text=True, check=True).stdout
    if "Note" not in dump or "Other" not in dump:
        fail(work, "entries are missing: " + dump)
    shutil.rmtree(work, ignore_errors=True)
    print("ok")


if __name__ == "__main__":
    main()
