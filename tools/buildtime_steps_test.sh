#!/bin/sh
# Checks the build-time report's step table against a small .ninja_log: each
# part of the project, a step with two outputs counted once, a step run again
# counted with its last run.
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
actual="$(awk -f "$here/buildtime_steps.awk" "$here/buildtime-fixtures/ninja_log")"
expected="$(cat "$here/buildtime-fixtures/steps.expected")"
if [ "$actual" != "$expected" ]; then
    printf 'step table differs from buildtime-fixtures/steps.expected:\n%s\n' "$actual" >&2
    exit 1
fi
