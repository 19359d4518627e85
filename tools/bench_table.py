#!/usr/bin/env python3
"""The table of `./zebtown bench`: reads every run's output of the benchmark
programs and prints each figure (ratio or time) with its goal, the minimum,
median and maximum over the runs, and whether the median meets the goal.

    bench_table.py RUNS_DIR PROGRAM...

RUNS_DIR holds, for each PROGRAM, a folder PROGRAM/ with each run's standard
output as N.out and its exit status as N.status (N = 1, 2, ...). A program
fails when a run exited non-zero, printed no figure, printed a figure as "not
measured", or printed a different set of figures from its other runs; the
table then names it and the exit status is 1.

A figure line is what the benchmarks print (bench/BenchSupport.h):

    LABEL = 1.23 (goal at most 1.5)
    LABEL = 1.23 (goal at least 0.8)
    LABEL = 1.23 (reported only: REASON)
    LABEL = 12.3 ms (goal at most 50 ms)
    LABEL = not measured (goal at most 1.5)

and a bare "LABEL = 1.23" counts as a figure without a goal.
"""
import os
import re
import sys

FIGURE = re.compile(
    r"^(?P<label>\S.*?) = (?:(?P<value>\d+(?:\.\d+)?)(?: (?P<unit>[a-zµ]+))?|(?P<missing>not measured))"
    r"(?: \((?:goal (?P<direction>at most|at least) (?P<bound>\d+(?:\.\d+)?)(?: [a-zµ]+)?"
    r"|reported only: (?P<reason>.+))\))?$"
)


class Figure:
    def __init__(self, label, unit, direction, bound, reason):
        self.label = label
        self.unit = unit
        self.direction = direction
        self.bound = bound
        self.reason = reason
        self.values = []


def parse_output(text):
    """The figures of one run's output, in order: a list of (label, value or
    None when not measured, unit, direction, bound, reason)."""
    figures = []
    for line in text.splitlines():
        match = FIGURE.match(line.rstrip("\r"))
        if not match:
            continue
        value = None if match.group("missing") else float(match.group("value"))
        bound = float(match.group("bound")) if match.group("bound") else None
        figures.append((match.group("label"), value, match.group("unit") or "", match.group("direction"), bound,
                        match.group("reason")))
    return figures


def median(values):
    ordered = sorted(values)
    middle = len(ordered) // 2
    if len(ordered) % 2:
        return ordered[middle]
    return (ordered[middle - 1] + ordered[middle]) / 2


def judge(figure, value):
    if figure.direction is None:
        return "no goal" + (": " + figure.reason if figure.reason else "")
    if figure.direction == "at most":
        return "met" if value <= figure.bound else "missed"
    return "met" if value >= figure.bound else "missed"


def goal_text(figure):
    if figure.direction is None:
        return "-"
    sign = "<=" if figure.direction == "at most" else ">="
    unit = " " + figure.unit if figure.unit else ""
    return "%s %g%s" % (sign, figure.bound, unit)


def number(value, unit):
    return ("%.2f" % value) if not unit else ("%.1f" % value)


def read_program(runs_dir, program):
    """(figures, failure): the program's figures over its runs in the order it
    prints them, and why it failed (None when it did not)."""
    folder = os.path.join(runs_dir, program)
    runs = sorted((int(name[:-4]) for name in os.listdir(folder) if name.endswith(".out") and name[:-4].isdigit())
                  if os.path.isdir(folder) else [])
    if not runs:
        return [], "did not run"
    figures = {}
    order = []
    failure = None
    first_labels = None
    for run in runs:
        base = os.path.join(folder, str(run))
        with open(base + ".out", encoding="utf-8", errors="replace") as out:
            parsed = parse_output(out.read())
        try:
            with open(base + ".status", encoding="utf-8") as status_file:
                status = status_file.read().strip()
        except OSError:
            status = "?"
        if status != "0" and failure is None:
            failure = "run %d exited with status %s" % (run, status)
        labels = [entry[0] for entry in parsed]
        if not parsed and failure is None:
            failure = "run %d printed no ratio" % run
        if first_labels is None:
            first_labels = labels
        elif labels != first_labels and failure is None and parsed:
            failure = "run %d printed other figures than run %d" % (run, runs[0])
        for label, value, unit, direction, bound, reason in parsed:
            if label not in figures:
                figures[label] = Figure(label, unit, direction, bound, reason)
                order.append(label)
            if value is None:
                if failure is None:
                    failure = "run %d did not measure \"%s\"" % (run, label)
            else:
                figures[label].values.append(value)
    return [figures[label] for label in order], failure


def main(argv):
    if len(argv) < 3:
        sys.stderr.write("usage: bench_table.py RUNS_DIR PROGRAM...\n")
        return 2
    runs_dir, programs = argv[1], argv[2:]
    rows = []
    failures = []
    for program in programs:
        figures, failure = read_program(runs_dir, program)
        for figure in figures:
            if figure.values:
                low, middle, high = min(figure.values), median(figure.values), max(figure.values)
                spread = "%s-%s-%s" % (number(low, figure.unit), number(middle, figure.unit),
                                       number(high, figure.unit))
                verdict = judge(figure, middle)
            else:
                spread = "-"
                verdict = "not measured"
            rows.append((program + ": " + figure.label, goal_text(figure), spread, verdict))
        if failure:
            failures.append((program, failure))
            rows.append((program, "-", "-", "FAILED: " + failure))
    header = ("ratio", "goal", "min-median-max", "result")
    widths = [max(len(row[i]) for row in rows + [header]) for i in range(3)]
    for row in [header] + rows:
        print("%-*s  %-*s  %-*s  %s" % (widths[0], row[0], widths[1], row[1], widths[2], row[2], row[3]))
    verdicts = [row[3] for row in rows]
    print("%d figures: %d met, %d missed, %d without a goal; %d of %d programs failed" %
          (len(rows) - len(failures), verdicts.count("met"), verdicts.count("missed"),
           sum(1 for verdict in verdicts if verdict.startswith("no goal")), len(failures), len(programs)))
    for program, failure in failures:
        sys.stderr.write("[bench] %s failed: %s\n" % (program, failure))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
