#!/usr/bin/env bash
# bench/listoptions.sh [BUILD_DIR]: whole-run time of `nvm --listoptions` over the full option
# catalogue on one adapter, beside `velmar --list` on the same simulated host (median of three
# runs each, and their ratio), the firmware requests one listing sends, and the machine's load.
# Build first: bash scripts/build.sh run (BUILD_DIR defaults to build/run).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/run}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export VELMAR_SIM_DIR=$dir/sim
"$build/velmar-sim" create >/dev/null
"$build/velmar" --list >/dev/null

source bench/timing.sh

list=$(for _ in 1 2 3; do time_ms "$build/velmar" --list; done | median)
options=$(for _ in 1 2 3; do time_ms "$build/velmar" -i 1 nvm --listoptions; done | median)

"$build/velmar-sim" log on >/dev/null
"$build/velmar-sim" log clear >/dev/null
rows=$("$build/velmar" -i 1 nvm --listoptions | tail -n +3 | wc -l)
reads=$("$build/velmar-sim" log show | grep -c 'type=0xfff1' || true)
sent=$("$build/velmar-sim" log show | grep -c '^adapter0 ' || true)
"$build/velmar-sim" log clear >/dev/null
"$build/velmar" --list >/dev/null
listSent=$("$build/velmar-sim" log show | wc -l)

echo "load:$(uptime | sed 's/.*load average//')"
echo "velmar --list:            ${list} ms (median of 3), ${listSent} requests over the host"
echo "nvm --listoptions (-i 1): ${options} ms (median of 3), ${rows} rows, ${reads} option reads, ${sent} requests"
awk -v a="$options" -v b="$list" 'BEGIN { if (b > 0) printf "ratio listoptions / list: %.2f\n", a / b }'
