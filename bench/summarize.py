#!/usr/bin/python3
"""Turns bench/run.sh's results.tsv into the Markdown tables of
bench/README.md. A later line for the same shape, size and tool replaces an
earlier one, so parts of the run can be repeated.

    summarize.py results.tsv
"""
import csv
import sys

SIZES = ["10k", "100k", "1M", "10M"]
RECORDS = {"10k": 1e4, "100k": 1e5, "1M": 1e6, "10M": 1e7}
SHAPES = ["gen-dbf", "goods-dbf", "goods-db", "text-dbf", "text866-dbf", "wide-db", "wide-dbf"]
TOOLS = ["minimal", "limit", "cat+write", "veltrano", "veltrano-1cpu", "veltrano-disk", "unflushed-disk", "window", "window-run", "pxlib", "dbfread", "libreoffice"]


def load(path):
    results = {}
    with open(path, newline="") as f:
        for row in csv.DictReader(f, delimiter="\t"):
            results[(row["shape"], row["size"], row["tool"])] = row
    return results


def seconds(row):
    try:
        return float(row["wall_s"])
    except (KeyError, ValueError):
        return None


# The yardstick of each shape: the shared minimal loop on its dBASE table
# (the goods records' for the Paradox goods table); the wide tables have
# field types the loop does not read.
def reference(results, shape, size):
    if shape.startswith("wide"):
        return None
    return results.get(("goods-dbf" if shape == "goods-db" else shape, size, "minimal"))


def cpu_seconds(row):
    return float(row["user_s"]) + float(row["sys_s"])


# The window against the tool's whole process (its start-up included): the
# window's whole process, then its run from the click to the saved page, in
# wall time (CPU time in brackets).
def window_ratios(results, shape, size):
    tool = results.get((shape, size, "veltrano"))
    if not tool or not seconds(tool):
        return ""
    cells = []
    for name in ("window", "window-run"):
        row = results.get((shape, size, name))
        if row and seconds(row):
            cells.append("%.2f× (%.2f× CPU)" % (seconds(row) / seconds(tool), cpu_seconds(row) / cpu_seconds(tool)))
    return " · ".join(cells)


def main():
    results = load(sys.argv[1])
    out = []
    for shape in SHAPES:
        sizes = [s for s in SIZES if any((shape, s, t) in results for t in TOOLS)]
        if not sizes:
            continue
        out.append("### %s\n" % shape)
        out.append("Wall time (median) · CPU time (user + system, mean) · peak resident memory · "
                   "ratios of wall and CPU time to %s of the same size.\n"
                   % ("the shared minimal loop (dbf2html_min.c) on the dBASE goods table" if shape == "goods-db"
                      else "the shared minimal loop (dbf2html_min.c)"))
        out.append("| tool | " + " | ".join(sizes) + " |")
        out.append("|---|" + "---|" * len(sizes))
        for tool in TOOLS:
            cells = []
            for size in sizes:
                row = results.get((shape, size, tool))
                if not row:
                    cells.append("")
                    continue
                wall = seconds(row)
                if wall is None:
                    cells.append("failed")
                    continue
                cpu = cpu_seconds(row)
                text = "%.3g s · %.3g s CPU" % (wall, cpu)
                # The window's run is timed inside the window, whose peak
                # memory is the whole process's.
                if row["peak_kb"]:
                    text += " · %.0f MB" % (int(row["peak_kb"]) / 1024)
                limit = reference(results, shape, size)
                if limit and seconds(limit):
                    limit_cpu = cpu_seconds(limit)
                    text += " · %.2f× (%.2f× CPU)" % (wall / seconds(limit), cpu / limit_cpu)
                if row.get("same_lines") == "no":
                    text += " (lines differ)"
                cells.append(text)
            if any(cells):
                out.append("| %s | %s |" % (tool, " | ".join(cells)))
        ratios = [window_ratios(results, shape, s) for s in sizes]
        if any(ratios):
            out.append("| window ÷ veltrano (whole · run) | " + " | ".join(ratios) + " |")
        pages = [results.get((shape, s, "veltrano"), {}).get("page_bytes") for s in sizes]
        if any(pages):
            out.append("| page size | " + " | ".join("%.1f MB" % (int(p) / 2**20) if p else "" for p in pages) + " |")
        out.append("")

    startup = results.get(("startup", "-", "veltrano"))
    if startup and seconds(startup):
        out.append("### Start-up\n")
        out.append("`veltrano-publish --version`: %.1f ms (%.1f ms CPU), peak %.0f MB.\n"
                   % (seconds(startup) * 1e3, cpu_seconds(startup) * 1e3,
                      int(startup["peak_kb"]) / 1024))

    out.append("### Growth of veltrano-publish, per record\n")
    out.append("| shape | " + " | ".join(SIZES) + " |")
    out.append("|---|" + "---|" * len(SIZES))
    for shape in SHAPES:
        cells = []
        for size in SIZES:
            row = results.get((shape, size, "veltrano"))
            wall = seconds(row) if row else None
            if wall is None:
                cells.append("")
                continue
            peak = int(row["peak_kb"]) / 1024
            cpu = cpu_seconds(row)
            cells.append("%.2f µs (%.2f µs CPU), peak %.0f MB" % (wall / RECORDS[size] * 1e6,
                                                                 cpu / RECORDS[size] * 1e6, peak))
        if any(cells):
            out.append("| %s | %s |" % (shape, " | ".join(cells)))
    print("\n".join(out))


if __name__ == "__main__":
    main()
