"""What the system tests share: the built program copied into a program
directory of its own and started there as a user starts it, stopped as the
session's end stops it, and a failure that keeps the files and a screenshot."""
import contextlib, json, os, shutil, signal, subprocess, sys, tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "uidriver"))
import ui  # noqa: E402,F401  (the tests import ui from here)


def prepare(tipvault):
    """A fresh program directory holding a copy of the program, and the
    environment to start it in: without a runtime directory, so that the
    single-instance guard's socket goes to the temporary directory beside
    the web view's page directory (the two must not clash)."""
    work = tempfile.mkdtemp(prefix="tv-system-")
    shutil.copy(tipvault, os.path.join(work, "tipvault"))
    env = dict(os.environ)
    env.pop("XDG_RUNTIME_DIR", None)
    return work, env


def start(work, env):
    return subprocess.Popen([os.path.join(work, "tipvault")], cwd=work, env=env,
                            stdout=open(os.path.join(work, "out.log"), "ab"), stderr=subprocess.STDOUT)


def stop(proc):
    proc.send_signal(signal.SIGTERM)
    try:
        proc.wait(30)
    except subprocess.TimeoutExpired:
        proc.kill()
        raise


def fail(work, what):
    ui.screenshot(os.path.join(work, "failure.png"))
    with open(os.path.join(work, "out.log"), errors="replace") as log:
        sys.stderr.write(log.read())
    sys.exit(f"FAIL: {what} (files kept in {work})")


def check_index(work, tvdbf, tips):
    check = subprocess.run([tvdbf, "check", tips], capture_output=True, text=True)
    if check.returncode != 0:
        fail(work, "the index does not match the records: " + check.stdout + check.stderr)


def add_entries(work, env, tvdbf, entries):
    """A first start creates the tables; the entries are then added the way
    another dBASE tool would, while the program is closed."""
    first = start(work, env)
    ui.wait(lambda: os.path.exists(os.path.join(work, "tipvault.XML")), 60, "the first start")
    stop(first)
    rows = "".join(json.dumps(e) + "\n" for e in entries)
    subprocess.run([tvdbf, "append", os.path.join(work, "tips.dbf")], input=rows.encode(), check=True)


@contextlib.contextmanager
def running(work, env):
    """The program started in `work`: a look-up or wait that fails inside the
    block fails the test, and the program is stopped when the block ends."""
    proc = start(work, env)
    try:
        yield proc
    except (LookupError, TimeoutError) as e:
        fail(work, str(e))
    finally:
        if proc.poll() is None:
            stop(proc)


def tree_ready(app, text):
    """The data tree's cell of that text, once start-up has enabled the tree."""
    cell = ui.find(app, "table cell", text, timeout=60)
    ui.wait(lambda: ui.enabled(cell), 30, "the tree to be enabled")
    return cell


def check_no_error(work, app):
    if ui.find_all(app, None, None, contains="Error Detected"):
        fail(work, "an error was reported")
