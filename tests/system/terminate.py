#!/usr/bin/python3
"""SIGTERM and SIGINT close the program as the window's close button does.
The same seeded data is run three times: closed with the window manager's
close (Alt+F4), ended with SIGTERM, ended with SIGINT. Each run resizes the
window first; every run must end cleanly and leave the same files: the tree
cache file written at the close, the window size stored in sysvar.dbf, the
tables as they were and an index that agrees with them.

usage: session.sh /usr/bin/python3 terminate.py TIPVAULT TVDBF"""
import json, os, shutil, signal, subprocess, sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from program import add_entries, check_index, fail, prepare, start, tree_ready, ui  # noqa: E402

ENTRIES = [
    {"nodeid": 1, "parentid": 0, "keywords": "Docs", "is_folder": True, "is_tip": False, "favourite": " "},
    {"nodeid": 2, "parentid": 1, "keywords": "Shell", "is_folder": True, "is_tip": False, "favourite": " "},
    {"nodeid": 3, "parentid": 2, "keywords": "Find big files", "is_folder": False, "is_tip": True,
     "favourite": "N", "info": "du -ah . | sort -h | tail"},
    {"nodeid": 4, "parentid": 1, "keywords": "Notes", "is_folder": False, "is_tip": True, "favourite": "Y",
     "info": "Plain text."},
]
SIZE = (1003, 611)  # not what any first start picks


def active_window():
    found = subprocess.run(["xdotool", "getactivewindow"], capture_output=True, text=True)
    return found.stdout.strip() if found.returncode == 0 else None


def run(tipvault, tvdbf, how):
    work, env = prepare(tipvault)
    add_entries(work, env, tvdbf, ENTRIES)
    cache = os.path.join(work, "tipvault.XML")
    os.remove(cache)  # whatever is there afterwards was written by the close
    proc = start(work, env)
    try:
        app = ui.app("tipvault", 60)
        docs = tree_ready(app, "Docs")
        ui.click(docs, left_inset=30)
        # The window manager names the active window a moment after the click.
        ui.wait(active_window, 10, "the window manager's active window")
        window = active_window()
        subprocess.run(["xdotool", "windowsize", "--sync", window, str(SIZE[0]), str(SIZE[1])], check=True)
        if how == "close":
            ui.keys("alt+F4")
        else:
            proc.send_signal(how)
        rc = proc.wait(30)
    except (LookupError, TimeoutError, subprocess.TimeoutExpired) as e:
        proc.kill()
        fail(work, f"{how}: {e}")
    if rc != 0:
        fail(work, f"{how}: the program ended with {rc}")
    if not os.path.exists(cache):
        fail(work, f"{how}: no tree cache file was written")
    check_index(work, tvdbf, os.path.join(work, "tips.dbf"))

    def dump(table):
        out = subprocess.run([tvdbf, "dump", os.path.join(work, table)], capture_output=True, text=True,
                             check=True).stdout
        return [json.loads(line) for line in out.splitlines()]
    settings = dump("sysvar.dbf")
    with open(cache, encoding="utf-8") as f:
        tree = f.read().replace(work, "WORK")
    files = sorted(n for n in os.listdir(work) if not n.endswith((".log", ".png")))
    result = {"tips": dump("tips.dbf"), "settings": settings, "tree": tree, "files": files}
    shutil.rmtree(work, ignore_errors=True)
    return result


def main():
    tipvault, tvdbf = sys.argv[1], sys.argv[2]
    closed = run(tipvault, tvdbf, "close")
    stored = (closed["settings"][0]["FRM_WIDTH"], closed["settings"][0]["FRM_HEIGHT"])
    if stored != SIZE:
        sys.exit(f"FAIL: the close button stored the window size {stored}, not {SIZE}")
    if "Find big files" not in closed["tree"]:
        sys.exit("FAIL: the tree cache file lacks the entries")
    for sig in (signal.SIGTERM, signal.SIGINT):
        ended = run(tipvault, tvdbf, sig)
        for part in closed:
            if ended[part] != closed[part]:
                sys.exit(f"FAIL: {sig.name} left other {part} than the close button:\n"
                         f"{ended[part]}\n---\n{closed[part]}")
    print("ok")


if __name__ == "__main__":
    main()
