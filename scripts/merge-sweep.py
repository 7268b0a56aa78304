#!/usr/bin/env python3
"""Merges groups of the documents of a folder with tobrane-cli and checks each result against a
separate LibreOffice rendering of its sources: body text (the test oracle's comparison), the text
with list labels and numbers kept, and, with the new-page option, the paper size and orientation
of every page in the PDF of the result against the pages it came from.

  scripts/merge-sweep.py [-j N] [--group 3] [--groups N] [--max-pages 25] [--keep DIR] FOLDER

Finds tobrane-cli through TOBRANE_CLI or the project's build/ folder, and the oracle through
TOBRANE_ORACLE or ../shared/tools/oracle.py beside the project.
"""
import argparse, importlib.util, os, random, re, shutil, signal, subprocess, sys, tempfile, threading
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sweep_common import PROJECT, find_cli, load_oracle, profile_dir  # noqa: E402

oracle = load_oracle()


def profile(root):
    return "file://" + profile_dir(root)


def convert(path, fmt, ext, root):
    out = tempfile.mkdtemp(prefix="conv", dir=root)
    subprocess.run(["timeout", "300", "soffice", "--headless", "--norestore", "-env:UserInstallation=" + profile(root),
                    "--convert-to", fmt, "--outdir", out, path], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    got = os.path.join(out, os.path.splitext(os.path.basename(path))[0] + ext)
    return got if os.path.isfile(got) else None  # soffice exits 0 even when it wrote nothing


def keep_digits(s):
    # The oracle's comparison, but list numbers (and other digits) count.
    import unicodedata
    s = re.sub(r"\s+", "", s)
    return "".join(c for c in s if unicodedata.category(c) not in ("Cf", "Co"))


def rendering(path, root):
    """Raw body text and page sizes of a file, or None when it cannot be rendered."""
    txt = convert(path, "txt:Text (encoded):UTF8", ".txt", root)
    pdf = convert(path, "pdf", ".pdf", root)
    if not txt or not pdf:
        return None
    info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout
    n = int(re.search(r"Pages:\s+(\d+)", info).group(1))
    sizes = subprocess.run(["pdfinfo", "-f", "1", "-l", str(n), pdf], capture_output=True, text=True).stdout
    pages = [(float(m.group(1)), float(m.group(2)))
             for m in re.finditer(r"Page\s+\d+ size:\s+([\d.]+) x ([\d.]+)", sizes)]
    text = open(txt, encoding="utf-8", errors="replace").read().lstrip("\ufeff")
    return {"text": text, "pages": pages}


def same_page(a, b):
    return abs(a[0] - b[0]) <= 2 and abs(a[1] - b[1]) <= 2


def runs(pages):
    out = []
    for p in pages:
        if not out or not same_page(out[-1], p):
            out.append(p)
    return out


def merge(group, ext, new_page, sources, root, keep):
    work = tempfile.mkdtemp(prefix="merge", dir=root)
    target = os.path.join(work, "merged" + ext)
    label = "%s %s %s" % ("+".join(os.path.basename(g) for g in group), ext, "new-page" if new_page else "flow")
    args = [CLI, "merge", "--out", target, "--overwrite"] + ([] if new_page else ["--no-new-page"]) + group
    run = subprocess.run(args, capture_output=True, text=True, timeout=1800)
    result = {"label": label, "new_page": new_page, "ran": run.returncode == 0 and os.path.isfile(target)}
    if not result["ran"]:
        # Named however it ended: a crash or a kill leaves no message of the run's own.
        if run.returncode < 0:
            status = "killed by signal %s" % signal.Signals(-run.returncode).name
        else:
            status = "exit status %d" % run.returncode
        if run.returncode == 0:
            status += ", no target written"
        output = (run.stdout + run.stderr).strip().splitlines()
        # The run's failure message has several lines: its file, its reason, what was kept.
        failed = [i for i, line in enumerate(output) if line.startswith("合并失败")]
        message = " / ".join(output[failed[-1]:] if failed else output[-1:])
        result["why"] = "merge failed (%s)%s" % (status, ": " + message if message else ", no message")
        return result
    got = rendering(target, root)
    if got is None:
        result["ran"] = False
        result["why"] = "result unreadable"
        return result
    expected_text = "".join(sources[g]["text"] for g in group)
    result["text"] = oracle.norm(got["text"]) == oracle.norm(expected_text)
    result["lost"] = len(oracle.norm(expected_text)) - len(oracle.norm(got["text"]))
    result["labels"] = keep_digits(got["text"]) == keep_digits(expected_text)
    if new_page:
        expected = [p for g in group for p in sources[g]["pages"]]
        result["pages"] = len(got["pages"]), len(expected)
        result["page_ok"] = sum(same_page(a, b) for a, b in zip(got["pages"], expected)) \
            if len(got["pages"]) == len(expected) else None
        # Per source: its first page in the result has its first page's paper (when counts hold).
        firsts, at = 0, 0
        if len(got["pages"]) == len(expected):
            for g in group:
                firsts += same_page(got["pages"][at], sources[g]["pages"][0])
                at += len(sources[g]["pages"])
        result["firsts"] = firsts
        # Whatever the page counts: the papers in the order they come, a run of pages each.
        result["runs"] = runs(got["pages"]) == runs(expected)
    if keep:
        shutil.copytree(work, os.path.join(keep, re.sub(r"[^\w.+-]+", "_", label)), dirs_exist_ok=True)
    return result


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("folder")
    ap.add_argument("-j", type=int, default=3)
    ap.add_argument("--group", type=int, default=3, help="sources per merge")
    ap.add_argument("--groups", type=int, default=0, help="groups at most (0: all)")
    ap.add_argument("--max-pages", type=int, default=25, help="leave out longer documents")
    ap.add_argument("--keep", help="copy every merge result here")
    a = ap.parse_args()
    global CLI
    CLI = find_cli()
    root = tempfile.mkdtemp(prefix="merge-sweep")
    try:
        files = sorted(os.path.join(a.folder, f) for f in os.listdir(a.folder)
                       if f.lower().endswith((".doc", ".docx")))
        with ThreadPoolExecutor(a.j) as pool:
            rendered = dict(zip(files, pool.map(lambda f: rendering(f, root), files)))
        usable = [f for f in files if rendered[f] and 0 < len(rendered[f]["pages"]) <= a.max_pages]
        # A fixed shuffle mixes paper sizes and formats within groups, the same on every run.
        random.Random(15).shuffle(usable)
        groups = [usable[i:i + a.group] for i in range(0, len(usable) - a.group + 1, a.group)]
        if a.groups:
            groups = groups[:a.groups]
        jobs = [(g, ext, np) for g in groups for ext in (".docx", ".doc") for np in (True, False)]
        with ThreadPoolExecutor(a.j) as pool:
            results = list(pool.map(lambda j: merge(j[0], j[1], j[2], rendered, root, a.keep), jobs))
        for r in results:
            if not r["ran"]:
                print("merge %s: %s" % (r["label"], r["why"]))
                continue
            line = "merge %s: text %s" % (r["label"], "equal" if r["text"] else "differs (%+d chars lost)" % r["lost"])
            line += ", labels %s" % ("equal" if r["labels"] else "differ")
            if r["new_page"]:
                got, exp = r["pages"]
                line += ", pages %d of %d" % (got, exp)
                line += (", paper %d of %d equal" % (r["page_ok"], exp)) if r["page_ok"] is not None else ""
                line += ", papers in order %s" % ("equal" if r["runs"] else "differ")
            print(line)
        ran = [r for r in results if r["ran"]]
        new = [r for r in ran if r["new_page"]]
        counted = [r for r in new if r["page_ok"] is not None]
        print("merges run: %d of %d (%d sources in %d groups)" % (len(ran), len(results), len(usable) // a.group * a.group, len(groups)))
        print("merges text-equal: %d of %d" % (sum(r["text"] for r in ran), len(ran)))
        print("merges with labels and numbers equal: %d of %d" % (sum(r["labels"] for r in ran), len(ran)))
        print("new-page merges whose papers come in the sources' order: %d of %d" % (sum(r["runs"] for r in new), len(new)))
        print("new-page merges with the sources' page count: %d of %d" % (len(counted), len(new)))
        print("  their pages with the paper and orientation they came from: %d of %d" %
              (sum(r["page_ok"] for r in counted), sum(r["pages"][1] for r in counted)))
        print("  their sources whose first page keeps its paper: %d of %d" %
              (sum(r["firsts"] for r in counted), a.group * len(counted)))
        return 0 if len(ran) == len(results) else 1
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
