#!/bin/sh
# Checks the table of `./zebtown bench` over kept outputs of made-up programs
# (bench-fixtures/): the goals of each form, min-median-max over odd and even
# run counts, the lines that are not figures, and a program that exits
# non-zero, prints no ratio, leaves a ratio unmeasured or never ran, each of
# which fails the command while programs that only miss a goal do not.
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
python="${PYTHON:-python3}"
table="$here/bench_table.py"
fixtures="$here/bench-fixtures"
status=0
actual="$("$python" "$table" "$fixtures" good_bench even_bench failing_bench silent_bench unmeasured_bench \
    absent_bench 2>/dev/null)" || status=$?
if [ "$status" != 1 ]; then
    echo "the table of failing programs exited with $status, not 1" >&2
    exit 1
fi
expected="$(cat "$fixtures/table.expected")"
if [ "$actual" != "$expected" ]; then
    printf 'table differs from bench-fixtures/table.expected:\n%s\n' "$actual" >&2
    exit 1
fi
# A missed goal alone does not fail the command.
if ! "$python" "$table" "$fixtures" good_bench even_bench >/dev/null; then
    echo "programs that ran and printed their ratios failed the table" >&2
    exit 1
fi
