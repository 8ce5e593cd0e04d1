#!/usr/bin/env bash
# bench/ccparams.sh [BUILD_DIR]: whole-run time of `ccparams --dump` beside `nvm --listoptions` on
# the same port of the same simulated host (median of three runs each), the option reads each
# sends, and the time per option read of each and their ratio: over the whole run, and over what
# the run takes beyond a plain baseline from the same host (`ccparams --help` on that port:
# start, discovery and selection, no option read). Also the machine's load.
# Build first: bash scripts/build.sh run (BUILD_DIR defaults to build/run).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/${1:-build/run}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export VELMAR_SIM_DIR=$dir/sim
"$build/velmar-sim" create >/dev/null
cd "$dir"  # the dump goes into the current folder
"$build/velmar" --list >/dev/null

source "$root/bench/timing.sh"

base=$(for _ in 1 2 3; do time_ms "$build/velmar" -i 1 ccparams --help; done | median)
dump=$(for _ in 1 2 3; do time_ms "$build/velmar" -i 1 ccparams --dump; done | median)
options=$(for _ in 1 2 3; do time_ms "$build/velmar" -i 1 nvm --listoptions; done | median)

reads() {
  "$build/velmar-sim" log clear >/dev/null
  "$build/velmar" "$@" >/dev/null 2>&1 || true
  "$build/velmar-sim" log show | grep -c '^adapter0 .*type=0xfff1' || true
}
"$build/velmar-sim" log on >/dev/null
dumpReads=$(reads -i 1 ccparams --dump)
listReads=$(reads -i 1 nvm --listoptions)
dumpRows=$(grep -c ' = ' "$(ls -t ./*.CFG | head -1)")
listRows=$("$build/velmar" -i 1 nvm --listoptions | tail -n +3 | wc -l)

echo "load:$(uptime | sed 's/.*load average//')"
echo "baseline, ccparams --help (-i 1): ${base} ms (median of 3)"
echo "ccparams --dump (-i 1):   ${dump} ms (median of 3), ${dumpRows} rows, ${dumpReads} option reads"
echo "nvm --listoptions (-i 1): ${options} ms (median of 3), ${listRows} rows, ${listReads} option reads"
awk -v b="$base" -v d="$dump" -v dr="$dumpReads" -v l="$options" -v lr="$listReads" 'BEGIN {
  if (dr > 0 && lr > 0 && l > 0) printf "per option read, whole run: dump %.3f ms, listoptions %.3f ms, ratio %.2f\n", d / dr, l / lr, (d / dr) / (l / lr)
  if (dr > 0 && lr > 0 && l > b && d > b) printf "per option read, beyond the baseline: dump %.3f ms, listoptions %.3f ms, ratio %.2f\n", (d - b) / dr, (l - b) / lr, ((d - b) / dr) / ((l - b) / lr)
}'
