#!/usr/bin/env python3
"""Runs bench_library and bench_baseline and prints their figures side by side as Markdown.

Usage: bench/compare.py BUILD_DIR [--rounds R] [--extra-rounds E] [--filter REGEX]
                        [benchmark options...]
e.g.   bench/compare.py build/plain
       bench/compare.py build/plain --rounds 3 --filter '/(100|1000)$'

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


def run(binary, name, options):
    """The fastest repetition of one benchmark, with its CPU time per item in ns."""
    with tempfile.NamedTemporaryFile(suffix=".json", delete=False) as out:
        path = out.name
    try:
        command = [binary, "--benchmark_filter=^%s$" % name, "--benchmark_out=" + path,
                   "--benchmark_out_format=json", "--benchmark_report_aggregates_only=false"]
        command.append("--benchmark_repetitions=%d" % repetitions(int(name.split("/")[1])))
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
        row["ns_per_item"] = entry["cpu_time"] * unit / int(name.split("/")[1])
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
    results, context = measure(build, values["--filter"], rounds, extra, args)
    print_tables(results, context, rounds)


if __name__ == "__main__":
    main()
