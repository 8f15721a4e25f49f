#!/usr/bin/env python3
"""Runs bench_library and bench_baseline and prints their figures side by side as Markdown.

Usage: bench/compare.py BUILD_DIR [--rounds R] [--extra-rounds E] [--filter REGEX]
                        [--codec] [benchmark options...]
e.g.   bench/compare.py build/plain
       bench/compare.py build/plain --rounds 3 --filter '/(100|1000)$'
       bench/compare.py build/plain --codec --rounds 3

With --codec it times the Codec benchmarks instead: each workload's Save and Load through the
library's own writer and reader (/own), through its archive-based ones (/archive, both in
bench_library) and through bare Boost (/boost, in bench_baseline), the three in turn in every
round, and prints their times, the median ratios own/archive and own/boost, MB/s and the
allocations of one call that the call did not leave allocated.

Each benchmark (workload, phase, N) runs R rounds (5 by default); a round runs the library
binary and the baseline binary once each, right after one another and alternating which goes
first, with a few short repetitions (5, or 3 for N = 10^6). On a machine shared with other work
the speed changes from one second to the next, and other work only ever adds time, so:
- a time is the lowest CPU time per item over all repetitions of all rounds of that binary;
- a ratio is the median over the rounds of the ratio of the two binaries' lowest times in that
  round, so that both sides of each ratio ran under the same conditions.
Afterwards, benchmarks whose figures still look disturbed (the median ratio differs by more
than 5% from the ratio of the two lowest times, or a time per item leaves the +-20% band around
N = 1000) get further rounds, one at a time, up to E more passes (6 by default). Every round's
ratios go to stderr.
The script fails when the two binaries wrote texts of different size or hash for the same
workload and N.
"""

import json
import os
import re
import statistics
import subprocess
import sys
import tempfile

SAVE_GOAL = 1.10
LOAD_GOAL = 1.25
FLAT_BAND = 0.20
LOAD_MEMORY_GOAL = 2.0
AGREEMENT = 0.05
RUN_OPTIONS = ["--benchmark_min_time=0.05"]


def repetitions(n):
    return 3 if n >= 1000000 else 5


def items_of(name):
    """The number a benchmark's time is divided by: its N, or for a Codec benchmark the
    entries of a large workload (validation_1000) and 1 for a small record (validation_3)."""
    field = name.split("/")[1]
    if field.isdigit():
        return int(field)
    count = field.rsplit("_", 1)[1]
    return int(count) if count.isdigit() and int(count) >= 1000 else 1


def run(binary, name, options):
    """The fastest repetition of one benchmark, with its CPU time per item in ns."""
    with tempfile.NamedTemporaryFile(suffix=".json", delete=False) as out:
        path = out.name
    try:
        command = [binary, "--benchmark_filter=^%s$" % name, "--benchmark_out=" + path,
                   "--benchmark_out_format=json", "--benchmark_report_aggregates_only=false"]
        command.append("--benchmark_repetitions=%d" % repetitions(items_of(name)))
        done = subprocess.run(command + RUN_OPTIONS + options, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, text=True)
        if done.returncode != 0:
            raise SystemExit("%s failed:\n%s" % (" ".join(command), done.stderr))
        with open(path) as handle:
            report = json.load(handle)
    finally:
        os.unlink(path)
    best = None
    for entry in report["benchmarks"]:
        if entry.get("error_occurred"):
            raise SystemExit("%s failed: %s" % (entry["name"], entry.get("error_message")))
        if entry.get("run_type") == "aggregate":
            continue
        unit = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[entry["time_unit"]]
        row = dict(entry)
        row["ns_per_item"] = entry["cpu_time"] * unit / items_of(name)
        if best is None or row["ns_per_item"] < best["ns_per_item"]:
            best = row
    if best is None:
        raise SystemExit("%s ran no benchmark %s" % (binary, name))
    return best, report["context"]


def benchmark_names(binary, pattern):
    done = subprocess.run([binary, "--benchmark_list_tests", "--benchmark_filter=" + pattern],
                          capture_output=True, text=True, check=True)
    return [line.strip() for line in done.stdout.splitlines() if line.strip()]


class Benchmark:
    """All rounds of one benchmark (workload, phase, N) in both binaries."""

    def __init__(self, name):
        self.name = name
        self.lib = self.base = None
        self.ratios = []

    def add_round(self, library, baseline, options):
        order = [library, baseline] if len(self.ratios) % 2 == 0 else [baseline, library]
        rows = {}
        for binary in order:
            rows[binary], context = run(binary, self.name, options)
        lib_row, base_row = rows[library], rows[baseline]
        for counter in ("text_bytes", "text_hash"):
            if lib_row[counter] != base_row[counter]:
                raise SystemExit("%s: the two binaries wrote different texts (%s)" %
                                 (self.name, counter))
        self.ratios.append(lib_row["ns_per_item"] / base_row["ns_per_item"])
        if self.lib is None or lib_row["ns_per_item"] < self.lib["ns_per_item"]:
            self.lib = lib_row
        if self.base is None or base_row["ns_per_item"] < self.base["ns_per_item"]:
            self.base = base_row
        return context

    def ratio(self):
        return statistics.median(self.ratios)

    def consistent(self):
        """Whether the paired ratio agrees with the ratio of the two lowest times."""
        lowest = self.lib["ns_per_item"] / self.base["ns_per_item"]
        return abs(lowest / self.ratio() - 1) <= AGREEMENT

    def log(self):
        print("%-24s lib %8.0f  base %8.0f  ratio %.2f  (rounds: %s)" %
              (self.name, self.lib["ns_per_item"], self.base["ns_per_item"], self.ratio(),
               " ".join("%.2f" % r for r in self.ratios)), file=sys.stderr)


def unsettled(benchmarks):
    """Benchmarks whose figures may still hold time taken by other work on the machine: a
    paired ratio that disagrees with the ratio of the lowest times, or a time per item that
    leaves the flatness band around N = 1000 (then both ends of the comparison)."""
    found = [b for b in benchmarks.values() if not b.consistent()]
    for (workload_phase, n), b in benchmarks.items():
        first = benchmarks.get((workload_phase, 1000))
        if first is None or n <= 1000:
            continue
        if abs(b.lib["ns_per_item"] / first.lib["ns_per_item"] - 1) > FLAT_BAND:
            found += [b, first]
    unique = []
    for b in found:
        if b not in unique:
            unique.append(b)
    return unique


def measure(build, pattern, rounds, extra, options):
    library = os.path.join(build, "bench", "bench_library")
    baseline = os.path.join(build, "bench", "bench_baseline")
    benchmarks = {}
    context = None
    for name in benchmark_names(library, pattern):
        if name.startswith("Codec"):
            continue
        workload_phase, n = name.split("/")
        benchmark = benchmarks[(workload_phase, int(n))] = Benchmark(name)
        for _ in range(rounds):
            context = benchmark.add_round(library, baseline, options)
        benchmark.log()
    for _ in range(extra):
        again = unsettled(benchmarks)
        if not again:
            break
        for benchmark in again:
            benchmark.add_round(library, baseline, options)
            benchmark.log()
    results = {key: {"lib": b.lib, "base": b.base, "ratio": b.ratio(), "rounds": len(b.ratios)}
               for key, b in benchmarks.items()}
    return results, context


def marked(value, goal):
    return "%.2f%s" % (value, "" if value <= goal else " (over)")


def print_tables(results, context, rounds):
    print("Host: %s, %d CPUs at %.0f MHz, %s" % (context.get("host_name", "?"), context["num_cpus"],
                                                context["mhz_per_cpu"], context["date"]))
    print("Texts of both binaries identical in size and hash at every N.")
    print("Times: lowest CPU time per item of each binary over %d or more rounds of 5 "
          "repetitions (3 for N = 10^6) with %s; ratio: median over the rounds of the ratio "
          "of the two binaries' lowest times in the round.\n" % (rounds, " ".join(RUN_OPTIONS)))
    all_met = True
    for workload, item in (("Validation", "item"), ("Uda", "group")):
        sizes = sorted({n for (name, n) in results if name.startswith(workload)})
        if not sizes:
            continue
        print("### %s record (CPU ns per %s)\n" % (workload, item))
        print("| N | bytes/%s | Save lib | Save base | Save ratio | Load lib | Load base | "
              "Load ratio | Save peak / text | Load peak / text | Load (peak - objects) / text |"
              % item)
        print("|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
        for n in sizes:
            save = results.get((workload + "Save", n))
            load = results.get((workload + "Load", n))
            text = (save or load)["lib"]["text_bytes"]
            cells = [str(n), "%.0f" % (text / n)]
            for result, goal in ((save, SAVE_GOAL), (load, LOAD_GOAL)):
                if result is None:
                    cells += ["-", "-", "-"]
                    continue
                all_met &= result["ratio"] <= goal
                cells += ["%.0f" % result["lib"]["ns_per_item"],
                          "%.0f" % result["base"]["ns_per_item"], marked(result["ratio"], goal)]
            if save and "peak_bytes" in save["lib"]:
                cells.append("%.2f" % (save["lib"]["peak_bytes"] / text))
            else:
                cells.append("-")
            if load and "peak_bytes" in load["lib"]:
                row = load["lib"]
                extra = (row["peak_bytes"] - row["retained_bytes"]) / text
                all_met &= extra <= LOAD_MEMORY_GOAL
                cells += ["%.2f" % (row["peak_bytes"] / text), marked(extra, LOAD_MEMORY_GOAL)]
            else:
                cells += ["-", "-"]
            print("| " + " | ".join(cells) + " |")
        flat = [n for n in sizes if n >= 1000]
        if len(flat) > 1:
            print("\nLibrary time per %s against N = %d:" % (item, flat[0]))
            for phase in ("Save", "Load"):
                if (workload + phase, flat[0]) not in results:
                    continue
                first = results[(workload + phase, flat[0])]["lib"]["ns_per_item"]
                steps = []
                for n in flat[1:]:
                    if (workload + phase, n) not in results:
                        continue
                    change = results[(workload + phase, n)]["lib"]["ns_per_item"] / first - 1
                    all_met &= abs(change) <= FLAT_BAND
                    steps.append("%d: %+.0f%%%s" %
                                 (n, 100 * change, "" if abs(change) <= FLAT_BAND else " (over)"))
                print("- %s: %s" % (phase, ", ".join(steps)))
        print()
    print("All goals met." if all_met else "Some goals are not met (marked above).")


CODEC_SMALL_GOAL = 0.25
CODEC_LARGE_GOAL = 0.30
CODEC_ALLOCATION_GOAL = 3
CODEC_PATHS = ("own", "archive", "boost")


def codec(build, pattern, rounds, options):
    library = os.path.join(build, "bench", "bench_library")
    baseline = os.path.join(build, "bench", "bench_baseline")
    keys = []
    for name in benchmark_names(library, "^Codec.*/own$"):
        key = name[:-len("/own")]
        if re.search(pattern, key):
            keys.append(key)
    results = {}
    context = None
    for key in keys:
        best = {}
        ratios = {"archive": [], "boost": []}
        for round_index in range(rounds):
            order = CODEC_PATHS if round_index % 2 == 0 else tuple(reversed(CODEC_PATHS))
            rows = {}
            for path in order:
                binary = baseline if path == "boost" else library
                rows[path], context = run(binary, key + "/" + path, options)
            for counter in ("text_bytes", "text_hash"):
                if len({rows[path][counter] for path in CODEC_PATHS}) != 1:
                    raise SystemExit("%s: the paths wrote different texts (%s)" % (key, counter))
            for other in ratios:
                ratios[other].append(rows["own"]["ns_per_item"] / rows[other]["ns_per_item"])
            for path in CODEC_PATHS:
                if path not in best or rows[path]["ns_per_item"] < best[path]["ns_per_item"]:
                    best[path] = rows[path]
        results[key] = {"best": best,
                        "ratio": {other: statistics.median(r) for other, r in ratios.items()}}
        print("%-32s own %10.0f  archive %10.0f  boost %10.0f  own/archive %.3f  own/boost %.3f"
              % (key, best["own"]["ns_per_item"], best["archive"]["ns_per_item"],
                 best["boost"]["ns_per_item"], results[key]["ratio"]["archive"],
                 results[key]["ratio"]["boost"]), file=sys.stderr)
    return results, context


def print_codec(results, context, rounds):
    print("Host: %s, %d CPUs at %.0f MHz, %s" % (context.get("host_name", "?"), context["num_cpus"],
                                                context["mhz_per_cpu"], context["date"]))
    print("Texts of the three paths identical in size and hash for every workload.")
    print("Times: lowest CPU time of each path over %d rounds of 5 repetitions (3 for 10^6) with "
          "%s, per record for small records and per entry for large ones; ratios: median over "
          "the rounds of the ratio within the round.\n" % (rounds, " ".join(RUN_OPTIONS)))
    print("| workload | phase | own ns | archive ns | bare Boost ns | own / archive | "
          "own / bare Boost | own MB/s | archive MB/s | own allocations (not kept) | "
          "archive allocations (not kept) |")
    print("|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
    all_met = True
    for key, result in results.items():
        phase, workload = key.split("/")[0][len("Codec"):], key.split("/")[1]
        best = result["best"]
        large = items_of(key + "/own") > 1
        goal = CODEC_LARGE_GOAL if large else CODEC_SMALL_GOAL
        ratio = result["ratio"]["archive"]
        all_met &= ratio <= goal
        cells = [workload, phase]
        cells += ["%.0f" % best[path]["ns_per_item"] for path in CODEC_PATHS]
        cells += [marked(ratio, goal), "%.2f" % result["ratio"]["boost"]]
        cells += ["%.0f" % (best[path]["bytes_per_second"] / 1e6) for path in ("own", "archive")]
        for path in ("own", "archive"):
            row = best[path]
            cells.append("%d (%d)" % (row["allocations"], row["allocations_not_kept"]))
        if workload == "validation_1":
            all_met &= best["own"]["allocations_not_kept"] <= CODEC_ALLOCATION_GOAL
        print("| " + " | ".join(cells) + " |")
    print()
    for kind in ("validation", "uda"):
        for phase in ("Save", "Load"):
            sizes = sorted(items_of(key + "/own") for key in results
                           if key.startswith("Codec" + phase + "/" + kind + "_")
                           and items_of(key + "/own") >= 1000)
            if len(sizes) < 2:
                continue
            def per_item(path, n):
                return results["Codec%s/%s_%d" % (phase, kind, n)]["best"][path]["ns_per_item"]
            steps = []
            for n in sizes[1:]:
                own = per_item("own", n) / per_item("own", sizes[0]) - 1
                boost = per_item("boost", n) / per_item("boost", sizes[0]) - 1
                met = abs(own) <= FLAT_BAND or own <= boost
                all_met &= met
                steps.append("%d: %+.0f%% (bare Boost %+.0f%%)%s"
                             % (n, 100 * own, 100 * boost, "" if met else " (over)"))
            print("- %s %s, own time per entry against N = %d: %s"
                  % (kind, phase, sizes[0], ", ".join(steps)))
    print()
    print("All goals met." if all_met else "Some goals are not met (marked above).")


def main():
    args = sys.argv[1:]
    if not args or args[0].startswith("-"):
        raise SystemExit(__doc__)
    build = args.pop(0)
    values = {"--rounds": "5", "--extra-rounds": "6", "--filter": "."}
    for flag in values:
        if flag in args:
            at = args.index(flag)
            values[flag] = args[at + 1]
            del args[at:at + 2]
    rounds, extra = int(values["--rounds"]), int(values["--extra-rounds"])
    if "--codec" in args:
        args.remove("--codec")
        results, context = codec(build, values["--filter"], rounds, args)
        print_codec(results, context, rounds)
        return
    results, context = measure(build, values["--filter"], rounds, extra, args)
    print_tables(results, context, rounds)


if __name__ == "__main__":
    main()
