#!/usr/bin/env bash
# bench/search.sh [BUILD_DIR]: whole-run times of `velmar --search nvm` with its help database
# built fresh (no cache: one run of the program per command) and read from the cache, beside
# `velmar --help`; median of three runs each, their ratios and the machine's load.
# Build first: bash scripts/build.sh run (BUILD_DIR defaults to build/run).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/run}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# A copy of the program of its own, so the cache next to it is this run's alone.
cp "$build/velmar" "$dir/velmar"
exe=$dir/velmar
export VELMAR_SIM_DIR=$dir/sim
"$exe" --help >/dev/null

source bench/timing.sh
uncached() { rm -f "$exe.helpcache"; time_ms "$exe" --search nvm; }

help=$(for _ in 1 2 3; do time_ms "$exe" --help; done | median)
fresh=$(for _ in 1 2 3; do uncached; done | median)
"$exe" --search nvm >/dev/null
cached=$(for _ in 1 2 3; do time_ms "$exe" --search nvm; done | median)
commands=$(grep -c '^==== COMMAND' <("$exe" --search --dump-db=/dev/stdout 2>/dev/null) || true)

echo "load:$(uptime | sed 's/.*load average//')"
echo "velmar --help:                  ${help} ms (median of 3)"
echo "velmar --search nvm, no cache:  ${fresh} ms (median of 3), ${commands} commands run for their help"
echo "velmar --search nvm, cached:    ${cached} ms (median of 3)"
awk -v f="$fresh" -v c="$cached" -v h="$help" 'BEGIN { if (h > 0) printf "ratio uncached / help: %.2f\nratio cached / help: %.2f\n", f / h, c / h }'
