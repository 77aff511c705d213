#!/usr/bin/python3
"""The interactive page's targets, measured: the goods table of the shared
generator (gen_dbf.py) at the sizes given, published in the interactive
style and opened cold from file:// in headless Chromium (a fresh browser and
profile for every load), driven through the DevTools protocol.

    bench/interactive.py [SIZE...]          sizes: 100k 1M (the default)

Environment:
    BENCH_WORK      work folder for the tables and pages (default:
                    build-bench/interactive beside the sources)
    BENCH_PUBLISH   the veltrano-publish to measure (default: build/cli/)
    BENCH_SHARED    the shared material holding bench/gen_dbf.py
    BENCH_RUNS      loads and publishing runs per size (default 5); the
                    figures are medians

What is measured, per size:
    write      the tool's wall time for the interactive page, and its ratio to
               the plain page's (the same table, runs alternated)
    size       the page's bytes, and their ratio to the CSV export's
    first      first rows drawn: the page's own mark (set once the first rows
               are in the document), from the start of the navigation
    sort       each column sorted by a click on its header, until the next
               frame: the slowest column, first sort of each
    key        a keystroke in the search box until the status is updated
               and the next frame drawn: the first (which prepares the
               search) and the median of the next five
    memory     the page's renderer after all that: its resident memory and
               its share of it (RSS, PSS from /proc), and the script heap in use
Tables go to BENCH_WORK, pages to /dev/shm so the disk does not time them.
"""
import json
import os
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
from devtools import Browser  # noqa: E402

SIZES = {"10k": 10_000, "100k": 100_000, "1M": 1_000_000}
WORK = os.environ.get("BENCH_WORK", os.path.join(ROOT, "build-bench", "interactive"))
PUBLISH = os.environ.get("BENCH_PUBLISH", os.path.join(ROOT, "build", "cli", "veltrano-publish"))
SHARED = os.environ.get("BENCH_SHARED", os.path.join(ROOT, "..", "shared"))
RUNS = int(os.environ.get("BENCH_RUNS", "5"))
PAGES = "/dev/shm/veltrano-bench-interactive"
ENV = dict(os.environ, LC_ALL="C")


def timed(args):
    start = time.perf_counter()
    subprocess.run(args, check=True, env=ENV, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def renderer_memory(browser):
    """The page's renderer: the largest renderer process of the browser, its
    resident memory and its proportional share of pages shared with other
    processes (Rss, Pss of /proc/PID/smaps_rollup), in MB."""
    found = []
    pids = subprocess.run(["pgrep", "-P", str(browser.process.pid)], capture_output=True, text=True).stdout.split()
    seen = set()
    while pids:
        pid = pids.pop()
        if pid in seen:
            continue
        seen.add(pid)
        pids += subprocess.run(["pgrep", "-P", pid], capture_output=True, text=True).stdout.split()
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                if b"--type=renderer" not in f.read():
                    continue
            with open("/proc/%s/smaps_rollup" % pid) as f:
                fields = dict(line.split()[:2] for line in f if line.split()[0] in ("Rss:", "Pss:"))
            found.append((int(fields["Rss:"]) / 1024, int(fields["Pss:"]) / 1024))
        except (FileNotFoundError, KeyError):
            pass
    return max(found) if found else (0, 0)


# In the page: the time from a click on header `i` until the frame after it.
SORT = """new Promise(done => {
  const button = document.querySelectorAll('#grid th button')[%d];
  const start = performance.now();
  button.click();
  requestAnimationFrame(() => setTimeout(() => done(performance.now() - start)));
})"""
# The time from a keystroke (the search box's value grown by one letter)
# until the status says the new count and the frame after it.
KEY = """new Promise(done => {
  const search = document.getElementById('search');
  const status = document.getElementById('status');
  const start = performance.now();
  search.value += %s;
  search.dispatchEvent(new Event('input', {bubbles: true}));
  requestAnimationFrame(() => setTimeout(() => done([performance.now() - start, status.textContent])));
})"""


def load_once(chromium, page, columns):
    browser = Browser(chromium, width=1280, height=800)
    try:
        browser.call("Page.enable")
        browser.call("Performance.enable")
        browser.call("Page.navigate", {"url": "file://" + page})
        browser.wait_event("Page.loadEventFired", timeout=120)
        browser.wait_until("performance.getEntriesByName('grid-first-rows').length > 0", timeout=60)
        first = browser.evaluate("performance.getEntriesByName('grid-first-rows')[0].startTime")
        sorts = [browser.evaluate(SORT % i) for i in range(columns)]
        browser.evaluate("document.getElementById('search').focus()")
        keys = [browser.evaluate(KEY % json.dumps(c)) for c in "ок 12"]
        metrics = {m["name"]: m["value"] for m in browser.call("Performance.getMetrics")["metrics"]}
        rss, pss = renderer_memory(browser)
        return {"first": first, "sorts": sorts, "keys": keys, "rss": rss, "pss": pss,
                "heap": metrics.get("JSHeapUsedSize", 0) / 2**20}
    finally:
        browser.close()


def measure(size_name, chromium):
    records = SIZES[size_name]
    table = os.path.join(WORK, "gen-%s.dbf" % size_name)
    if not os.path.exists(table):
        subprocess.run([sys.executable, os.path.join(SHARED, "bench", "gen_dbf.py"), str(records), table], check=True)
    os.makedirs(PAGES, exist_ok=True)
    plain = os.path.join(PAGES, "plain.html")
    page = os.path.join(PAGES, "interactive-%s.html" % size_name)
    csv = os.path.join(PAGES, "table.csv")
    with open(table, "rb") as f:
        f.read()  # in the page cache for every run
    plain_times, interactive_times = [], []
    for _ in range(RUNS):
        plain_times.append(timed([PUBLISH, table, plain]))
        interactive_times.append(timed([PUBLISH, "--style=interactive", table, page]))
    timed([PUBLISH, "--format=csv", table, csv])
    page_bytes, csv_bytes = os.path.getsize(page), os.path.getsize(csv)
    os.remove(plain)
    os.remove(csv)
    loads = [load_once(chromium, page, 6) for _ in range(RUNS)]
    first = statistics.median(load["first"] for load in loads)
    sort = statistics.median(max(load["sorts"]) for load in loads)
    first_key = statistics.median(load["keys"][0][0] for load in loads)
    next_keys = statistics.median(statistics.median(k[0] for k in load["keys"][1:]) for load in loads)
    rss = statistics.median(load["rss"] for load in loads)
    pss = statistics.median(load["pss"] for load in loads)
    heap = statistics.median(load["heap"] for load in loads)
    write = statistics.median(interactive_times)
    return {
        "size": size_name, "write_s": write, "write_ratio": write / statistics.median(plain_times),
        "page_mb": page_bytes / 1e6, "size_ratio": page_bytes / csv_bytes, "first_ms": first, "sort_ms": sort,
        "first_key_ms": first_key, "key_ms": next_keys, "renderer_mb": rss, "renderer_pss_mb": pss, "heap_mb": heap,
        "statuses": [k[1] for k in loads[0]["keys"]],
    }


def main():
    sizes = sys.argv[1:] or ["100k", "1M"]
    os.makedirs(WORK, exist_ok=True)
    chromium = next((c for c in ("chromium", "chromium-browser")
                     if subprocess.run(["sh", "-c", "command -v " + c], capture_output=True).returncode == 0), None)
    if not chromium:
        sys.exit("chromium is needed (apt-get install chromium)")
    print("| size | write (÷ plain) | page (÷ CSV) | first rows | slowest sort | first key · next keys | "
          "renderer RSS (PSS) · script heap |")
    print("|---|---|---|---|---|---|---|")
    for size in sizes:
        r = measure(size, chromium)
        print("| %s | %.3f s (%.2f×) | %.1f MB (%.2f×) | %.0f ms | %.0f ms | %.0f ms · %.0f ms | %.0f MB (%.0f MB) · %.0f MB |"
              % (r["size"], r["write_s"], r["write_ratio"], r["page_mb"], r["size_ratio"], r["first_ms"],
                 r["sort_ms"], r["first_key_ms"], r["key_ms"], r["renderer_mb"], r["renderer_pss_mb"],
                 r["heap_mb"]), flush=True)
        print("  statuses after the keystrokes:", ", ".join(r["statuses"]), file=sys.stderr)


if __name__ == "__main__":
    main()
