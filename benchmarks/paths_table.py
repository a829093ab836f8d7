#!/usr/bin/env python3
"""The per-path table of docs/benchmarks.md from the Google Benchmark programs' JSON output.

    benchmarks/paths_table.py FILE.json...

Each file is what a program of benchmarks/ writes with --benchmark_out=FILE.json (run with
--benchmark_repetitions=N: the table takes the "min" aggregate where the program computes one,
else the "median", else the single run). Prints one row per benchmark and size: the time per
unit (its per_* counter) on every path, and the AVX-512 and AVX2 paths' speed over the
reference. A path the program does not time, or this processor does not run, shows as "-".
"""
import json
import sys

PATHS = ["reference", "baseline", "avx2", "avx512"]


def path_and_size(run_name):
    """The path of a benchmark's name (a component "path:N" or a path's name) and its other
    arguments; no path for a benchmark without a path argument."""
    parts = run_name.split("/")
    name, rest = parts[0], parts[1:]
    path = None
    size = []
    for part in rest:
        if part.startswith("path:"):
            path = PATHS[int(part[len("path:"):])]
        elif part == "real_time":
            continue
        elif part in PATHS:
            path = part
        else:
            size.append(part)
    return name, path, "/".join(size)


def ns(seconds):
    value = seconds * 1e9
    return f"{value:.3g}" if value < 100 else f"{value:.0f}"


def main(files):
    preference = {"min": 0, "median": 1, None: 2}
    times = {}  # (name, size) -> {path: (preference, seconds)}
    order = []
    context = None
    for file in files:
        with open(file) as f:
            data = json.load(f)
        context = context or data.get("context", {})
        for run in data["benchmarks"]:
            if run.get("error_occurred"):
                continue
            aggregate = run.get("aggregate_name") if run.get("run_type") == "aggregate" else None
            if aggregate not in preference:
                continue
            # The counter: per_item, per_pair, per_margin, per_unit (not the JSON's own
            # per_family_instance_index).
            unit = next((k for k in run if k.startswith("per_") and "index" not in k), None)
            if unit is None:
                continue
            name, path, size = path_and_size(run["run_name"])
            if path is None:
                continue
            key = (name[len("BM_"):] if name.startswith("BM_") else name, size, unit[4:])
            if key not in times:
                times[key] = {}
                order.append(key)
            rank = preference[aggregate]
            if path not in times[key] or rank < times[key][path][0]:
                times[key][path] = (rank, run[unit])
    date = context.get("date", "")[:10]
    print(f"Date: {date}. CPU: {cpu_name()}, {context.get('num_cpus', '?')} logical cores.")
    print()
    print("| benchmark | arguments | unit | " + " | ".join(f"{p} ns" for p in PATHS)
          + " | reference / avx2 | reference / avx512 | avx2 / avx512 |")
    print("|---|---|---|" + "---:|" * (len(PATHS) + 3))
    for key in order:
        row = times[key]
        cells = [ns(row[p][1]) if p in row else "-" for p in PATHS]

        def ratio(slow, fast):
            if slow in row and fast in row and row[fast][1] > 0:
                return f"{row[slow][1] / row[fast][1]:.2f}"
            return "-"

        print(f"| {key[0]} | {key[1]} | {key[2]} | " + " | ".join(cells)
              + f" | {ratio('reference', 'avx2')} | {ratio('reference', 'avx512')}"
              + f" | {ratio('avx2', 'avx512')} |")


def cpu_name():
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return "unknown"


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    main(sys.argv[1:])
