"""What the corpus sweeps share: the project's tobrane-cli, the test oracle, and one LibreOffice
profile per worker thread for the conversions that render the sources."""
import importlib.util, os, sys, threading

PROJECT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def find_cli():
    path = os.environ.get("TOBRANE_CLI") or os.path.join(PROJECT, "build", "src", "cli", "tobrane-cli")
    if not os.access(path, os.X_OK):
        sys.exit("tobrane-cli not found at %s (build first, or set TOBRANE_CLI)" % path)
    return path


def load_oracle():
    path = os.environ.get("TOBRANE_ORACLE") or os.path.join(os.path.dirname(PROJECT), "shared", "tools", "oracle.py")
    if not os.path.isfile(path):
        sys.exit("oracle not found at %s (set TOBRANE_ORACLE)" % path)
    found = importlib.util.spec_from_file_location("oracle", path)
    mod = importlib.util.module_from_spec(found)
    found.loader.exec_module(mod)
    return mod


_slot = threading.local()
_slots = []
_slots_lock = threading.Lock()


def profile_dir(root):
    # One LibreOffice profile per worker thread: soffice hands work to a running instance that
    # shares its profile, and a new profile per conversion is slow.
    if not hasattr(_slot, "dir"):
        with _slots_lock:
            _slot.dir = os.path.join(root, "profile%d" % len(_slots))
            _slots.append(_slot.dir)
    return _slot.dir
