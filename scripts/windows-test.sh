#!/usr/bin/env bash
# windows-test.sh: builds the Windows test programs (scripts/windows-build.sh test) and runs each
# of them once under wine, in a wine prefix of the work tree (build/wine). Prints one line per
# program and fails when any case fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/windows-build.sh test
export WINEPREFIX=${WINEPREFIX:-$PWD/build/wine} WINEDEBUG=-all
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
"$wine" cmd /c exit 0 >/dev/null 2>&1 || true  # makes the prefix on a first run
failed=0
for exe in build/win-test/test_*.exe; do
  name=$(basename "$exe" .exe)
  log=build/win-test/$name.wine.log
  start=$(date +%s)
  if (cd build/win-test && timeout 1800 "$wine" "./$name.exe" --gtest_color=no >"$name.wine.log" 2>&1); then
    result=passed
  else
    result=FAILED
    failed=1
  fi
  echo "$name: $result, $(grep -E '^\[==========\] [0-9]+ tests?' "$log" | tail -1 | sed 's/^\[==========\] //'), $(( $(date +%s) - start )) s"
  [ "$result" = passed ] || grep -E '^\[  FAILED  \]' "$log" | sort -u | head -20
done
exit $failed
