#!/usr/bin/env bash
# fuzz.sh [seconds-per-target]: builds the libFuzzer targets (clang, ASan+UBSan) under build/fuzz
# and runs each for that many seconds (default 60) from its seed corpus in fuzz/corpus/<target>.
# Exits non-zero when any target finds a crash, a sanitizer report, a broken property, a leak,
# a slow input or an out-of-memory; the input is kept as build/fuzz/findings/<target>-*.
#
#   VELMAR_FUZZ_RUNS=N    also stop a target after N executions
#   VELMAR_FUZZ_JOBS=N    targets run side by side (default 1)
#   VELMAR_FUZZ_TARGETS   names of the targets to run (default: all)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${1:-60}
runs=${VELMAR_FUZZ_RUNS:--1}
jobs=${VELMAR_FUZZ_JOBS:-1}

bash scripts/setup.sh >&2
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
werror=OFF
[ -n "${CI:-}" ] && werror=ON
werror=${VELMAR_WERROR:-$werror}
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMAR_FUZZ=ON \
  -DVELMAR_WERROR="$werror" "${launcher[@]}" >/dev/null
targets=(${VELMAR_FUZZ_TARGETS:-$(cd fuzz && ls *.cpp | sed 's/\.cpp$//')})
cmake --build build/fuzz -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

out=$root/build/fuzz/runs
findings=$root/build/fuzz/findings
rm -rf "$out"
mkdir -p "$out" "$findings"
# The targets work in folders of their own under this one; it goes when the run ends.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/velmar-fuzz-run.XXXXXX")
[ -d /dev/shm ] && [ -w /dev/shm ] && { rmdir "$scratch"; scratch=$(mktemp -d /dev/shm/velmar-fuzz-run.XXXXXX); }
trap 'rm -rf "$scratch"' EXIT

run_target() {
  local t=$1 timeout=10
  # A parser that takes seconds on one small input is a finding, not a slow run.
  [ "$t" = ini ] && timeout=2
  local corpus=$root/build/fuzz/corpus/$t
  mkdir -p "$corpus"
  local seeds=()
  [ -d "$root/fuzz/corpus/$t" ] && seeds=("$root/fuzz/corpus/$t")
  local status=0
  VELMAR_FUZZ_TMP=$scratch "$root/build/fuzz/fuzz_$t" -max_total_time="$seconds" -runs="$runs" \
    -timeout="$timeout" -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$findings/$t-" "$corpus" "${seeds[@]}" >"$out/$t.log" 2>&1 || status=$?
  echo "$status" >"$out/$t.status"
}

# A smaller quarantine and no fill of new blocks: several times fewer page faults per run, the
# same checks.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=16:max_malloc_fill_size=0:malloc_context_size=8}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

running=0
for t in "${targets[@]}"; do
  run_target "$t" &
  running=$((running + 1))
  if ((running >= jobs)); then
    wait -n || true
    running=$((running - 1))
  fi
done
wait || true

passed=0 failed=0
printf '%-14s %12s  %s\n' target executions result
for t in "${targets[@]}"; do
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/$t.log" | tail -1)
  status=$(cat "$out/$t.status")
  if [ "$status" = 0 ]; then
    result=clean
    passed=$((passed + 1))
  else
    result="FINDING (exit $status, log build/fuzz/runs/$t.log)"
    failed=$((failed + 1))
    grep -E "^(==[0-9]+==ERROR|SUMMARY|property broken|ALARM|.*Test unit written)" "$out/$t.log" | head -5 >&2 || true
  fi
  printf '%-14s %12s  %s\n' "$t" "${execs:-?}" "$result"
done
echo "fuzz: $passed passed, $failed failed"
((failed == 0))
