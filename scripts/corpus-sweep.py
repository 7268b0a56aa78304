#!/usr/bin/env python3
"""Splits and merges every document of a folder with tobrane-cli and checks each result with the
test oracle (LibreOffice's own text and PDF renderings, independent of Tobrane's code).

  scripts/corpus-sweep.py [-j N] [--group 3] [--groups N] [--keep DIR] FOLDER

Every document is split every 3 pages and every page. Groups of documents that split are merged
into .docx and .doc, with and without --no-new-page. One line per document, then the totals; a
document's line names the parts that differ from their pages ("differ 4-6t(+1)": pages 4-6, its
text differs, one page more).

Finds tobrane-cli through TOBRANE_CLI or the project's build/ folder, and the oracle through
TOBRANE_ORACLE or ../shared/tools/oracle.py beside the project.
"""
import argparse, importlib.util, os, re, shutil, subprocess, sys, tempfile, threading, time
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sweep_common import PROJECT, find_cli, load_oracle, profile_dir  # noqa: E402

DOC_EXTS = (".doc", ".docx")
SPLIT_DEADLINE = int(os.environ.get("TOBRANE_SWEEP_DEADLINE", "900"))
MODES = (3, 1)

oracle = load_oracle()
CLI = find_cli()


def convert_all(files, fmt, ext, outdir, root):
    """Converts files in one soffice process (one per file for those a batch leaves out);
    returns {file: output path or None}. soffice exits 0 even when it wrote nothing."""
    os.makedirs(outdir, exist_ok=True)
    prof = "file://" + profile_dir(root)

    def run(batch):
        subprocess.run(["timeout", "300", "soffice", "--headless", "--norestore", "-env:UserInstallation=" + prof,
                        "--convert-to", fmt, "--outdir", outdir] + batch,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def out_of(f):
        p = os.path.join(outdir, os.path.splitext(os.path.basename(f))[0] + ext)
        return p if os.path.isfile(p) else None

    if files:
        run(list(files))
    missing = [f for f in files if not out_of(f)]
    for f in missing:
        run([f])
    return {f: out_of(f) for f in files}


def texts_of(files, work, root):
    """Body text (plain-text export) and page texts and page sizes (PDF) of every file."""
    # Same base names would collide in one output folder: files of one call come from one folder.
    txt = convert_all(files, "txt:Text (encoded):UTF8", ".txt", os.path.join(work, "txt"), root)
    pdf = convert_all(files, "pdf", ".pdf", os.path.join(work, "pdf"), root)
    out = {}
    for f in files:
        body = None
        if txt[f]:
            body = oracle.norm(open(txt[f], encoding="utf-8", errors="replace").read().lstrip("\ufeff"))
        pages = oracle.page_texts(pdf[f], oracle.BAND) if pdf[f] else None
        out[f] = {"body": body, "pages": pages, "sizes": page_sizes(pdf[f]) if pdf[f] else None}
    return out


def page_sizes(pdf):
    info = subprocess.run(["pdfinfo", "-f", "1", "-l", "100000", pdf], capture_output=True, text=True).stdout
    return [(round(float(m.group(1))), round(float(m.group(2))))
            for m in re.finditer(r"Page\s+\d+ size:\s+([\d.]+) x ([\d.]+)", info)]


def reason_of(stderr):
    # The failures the run named, else its last message; progress lines left out.
    lines = [l.strip() for l in stderr.splitlines() if l.strip()]
    picked = [l for l in lines if not l.startswith(("正在", "还剩", "输出目录不存在"))]
    named = [l for l in picked if "：" in l and not l.startswith("已合并")]
    return " / ".join(named or picked[-1:] or ["no output"])[:240]


def run_cli(args, timeout):
    try:
        p = subprocess.run([CLI] + args, capture_output=True, text=True, timeout=timeout)
        return p.returncode, p.stderr
    except OSError as e:
        return -1, "sweep: cannot run %s: %s" % (CLI, e)
    except subprocess.TimeoutExpired as e:
        err = e.stderr.decode(errors="replace") if isinstance(e.stderr, bytes) else (e.stderr or "")
        return -1, err + "\nsweep: no answer in %d s" % timeout


RANGE_NAME = re.compile(r"(\d+)页-(\d+)页(?:\(\d+\))?$")


def split_one(src, every, work, root, expected_pages, src_info):
    outdir = os.path.join(work, "e%d" % every) + "/"
    rc, err = run_cli(["split", "--every", str(every), "--name", "range", "--out", outdir, "--create-out", src],
                      SPLIT_DEADLINE)
    parts = []
    if os.path.isdir(outdir):
        for name in os.listdir(outdir):
            m = RANGE_NAME.search(os.path.splitext(name)[0])
            if m:
                parts.append((int(m.group(1)), int(m.group(2)), os.path.join(outdir, name)))
    parts.sort()
    r = {"rc": rc, "parts": len(parts), "reason": reason_of(err) if rc != 0 else "",
         "tiled": False, "text_ok": 0, "page_ok": 0, "size_ok": 0, "diff": None, "bad": []}
    n = expected_pages
    expected = [(a, min(a + every - 1, n)) for a in range(1, n + 1, every)]
    r["expected"] = len(expected)
    if not parts:
        return r
    info = texts_of([p for _, _, p in parts], os.path.join(work, "conv-e%d" % every), root)
    tiles = "".join(info[p]["body"] or "" for _, _, p in parts)
    whole = src_info["body"] or ""
    r["tiled"] = tiles == whole
    r["diff"] = len(tiles) - len(whole)
    spages, ssizes = src_info["pages"], src_info["sizes"]
    for (a, b), (_, _, part) in zip(expected, parts):
        got = info[part]
        gp = got["pages"] or []
        same = oracle.same_page_text(oracle.norm("".join(spages[a - 1:b])), oracle.norm("".join(gp)))
        r["text_ok"] += same
        r["page_ok"] += len(gp) == b - a + 1
        r["size_ok"] += (got["sizes"] or [])[: b - a + 1] == ssizes[a - 1:b]
        # A part whose text or page count differs, as "a-b" with "t" for text and the page difference.
        extra = len(gp) - (b - a + 1)
        if not same or extra:
            r["bad"].append("%d-%d%s%s" % (a, b, "" if same else "t", "(%+d)" % extra if extra else ""))
    return r


def sweep_document(src, root, keep):
    t0 = time.time()
    work = tempfile.mkdtemp(prefix="doc", dir=root)
    res = {"name": os.path.basename(src), "src": src, "rendered": False, "modes": {}}
    try:
        src_info = texts_of([src], os.path.join(work, "conv-src"), root)[src]
        res["rendered"] = src_info["pages"] is not None and src_info["body"] is not None
        if not res["rendered"]:
            return res
        res["pages"] = len(src_info["pages"])
        res["body"] = src_info["body"]
        for every in MODES:
            res["modes"][every] = split_one(src, every, work, root, res["pages"], src_info)
        return res
    finally:
        res["seconds"] = time.time() - t0
        if keep:
            shutil.copytree(work, os.path.join(keep, res["name"]), dirs_exist_ok=True)
        shutil.rmtree(work, ignore_errors=True)


def merge_group(group, target_ext, new_page, root, keep):
    work = tempfile.mkdtemp(prefix="merge", dir=root)
    try:
        target = os.path.join(work, "merged" + target_ext)
        args = ["merge", "--out", target, "--overwrite"] + ([] if new_page else ["--no-new-page"])
        rc, err = run_cli(args + [g["src"] for g in group], SPLIT_DEADLINE)
        label = "%s%s <- %s" % (target_ext, "" if new_page else " --no-new-page",
                                 " + ".join(g["name"] for g in group))
        if rc:
            # A failed merge keeps what it merged so far: its reason, not the shorter text.
            return {"label": label, "ok": False, "why": "exit %d: %s" % (rc, reason_of(err))}
        if not os.path.isfile(target):
            return {"label": label, "ok": False, "why": "no target written"}
        got = texts_of([target], os.path.join(work, "conv"), root)[target]["body"]
        exp = "".join(g["body"] for g in group)
        ok = got == exp
        why = "" if ok else ("target unreadable" if got is None else
                             "text differs: %d vs %d chars" % (len(got), len(exp)))
        return {"label": label, "ok": ok, "why": why}
    finally:
        if keep:
            shutil.copytree(work, os.path.join(keep, "merge-" + os.path.basename(work)), dirs_exist_ok=True)
        shutil.rmtree(work, ignore_errors=True)


def doc_line(r):
    if not r["rendered"]:
        return "%-55s not rendered by soffice (left out)" % r["name"]
    cells = []
    for every, m in r["modes"].items():
        tile = "yes" if m["tiled"] else ("no(%+d)" % m["diff"] if m["diff"] is not None else "no")
        cell = "e%d: parts %d/%d tiled %s text %d pages %d size %d" % (
            every, m["parts"], m["expected"], tile, m["text_ok"], m["page_ok"], m["size_ok"])
        if m["bad"]:
            cell += " differ %s" % ",".join(m["bad"])
        if m["reason"]:
            cell += " [%s]" % m["reason"]
        cells.append(cell)
    return "%-55s p%-3d %s | %.0fs" % (r["name"], r["pages"], " | ".join(cells), r["seconds"])


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("folder")
    ap.add_argument("-j", type=int, default=4, help="documents at a time")
    ap.add_argument("--group", type=int, default=3, help="sources per merge")
    ap.add_argument("--groups", type=int, default=0, help="merge groups at most (0: all)")
    ap.add_argument("--keep", help="copy every part, target and rendering into this folder")
    a = ap.parse_args()

    t0 = time.time()
    docs = sorted(os.path.join(a.folder, f) for f in os.listdir(a.folder)
                  if f.lower().endswith(DOC_EXTS) and not f.startswith((".", "~$")))
    root = tempfile.mkdtemp(prefix="tobrane-sweep")
    os.chmod(root, 0o700)
    try:
        with ThreadPoolExecutor(a.j) as pool:
            results = []
            for r in pool.map(lambda d: sweep_document(d, root, a.keep), docs):
                print(doc_line(r), flush=True)
                results.append(r)

            opened = [r for r in results if r["rendered"] and all(m["parts"] for m in r["modes"].values())]
            groups = [opened[i:i + a.group] for i in range(0, len(opened) - a.group + 1, a.group)]
            if a.groups:
                groups = groups[: a.groups]
            jobs = [(g, ext, np) for g in groups for ext in (".docx", ".doc") for np in (True, False)]
            merges = list(pool.map(lambda j: merge_group(j[0], j[1], j[2], root, a.keep), jobs))
        for m in merges:
            print("merge %s: %s" % (m["label"], "text equal" if m["ok"] else m["why"]))

        rendered = [r for r in results if r["rendered"]]
        print("\n== totals (%s) ==" % os.path.basename(os.path.normpath(a.folder)))
        print("documents: %d in folder, %d rendered by soffice, %d opened by tobrane (split in every mode)"
              % (len(results), len(rendered), len(opened)))
        both = sum(all(m["tiled"] for m in r["modes"].values()) for r in rendered)
        print("documents whose parts tile exactly: %d of %d (every mode)" % (both, len(rendered)))
        for every in MODES:
            ms = [r["modes"][every] for r in rendered]
            exp = sum(m["expected"] for m in ms)
            print("  every %d: tiled %d/%d docs; parts made %d of %d; text-equal %d (%.1f%%); page-count-equal %d (%.1f%%); "
                  "size+orientation kept %d (%.1f%%)" % (
                      every, sum(m["tiled"] for m in ms), len(ms), sum(m["parts"] for m in ms), exp,
                      sum(m["text_ok"] for m in ms), 100.0 * sum(m["text_ok"] for m in ms) / max(exp, 1),
                      sum(m["page_ok"] for m in ms), 100.0 * sum(m["page_ok"] for m in ms) / max(exp, 1),
                      sum(m["size_ok"] for m in ms), 100.0 * sum(m["size_ok"] for m in ms) / max(exp, 1)))
        exp = sum(m["expected"] for r in rendered for m in r["modes"].values())
        tok = sum(m["text_ok"] for r in rendered for m in r["modes"].values())
        pok = sum(m["page_ok"] for r in rendered for m in r["modes"].values())
        sok = sum(m["size_ok"] for r in rendered for m in r["modes"].values())
        print("parts (both modes): %d called for; text-equal %d (%.1f%%); page-count-equal %d (%.1f%%); "
              "size+orientation kept %d (%.1f%%)" % (exp, tok, 100.0 * tok / max(exp, 1), pok,
                                                    100.0 * pok / max(exp, 1), sok, 100.0 * sok / max(exp, 1)))
        print("merges text-equal: %d of %d" % (sum(m["ok"] for m in merges), len(merges)))
        fails = [(r["name"], e, m["reason"]) for r in rendered for e, m in r["modes"].items() if m["reason"]]
        print("failures: %d" % (len(fails) + sum(not m["ok"] for m in merges)))
        for name, e, why in fails:
            print("  split e%d %s: %s" % (e, name, why))
        for m in merges:
            if not m["ok"]:
                print("  merge %s: %s" % (m["label"], m["why"]))
        print("seconds: %.0f" % (time.time() - t0))
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
