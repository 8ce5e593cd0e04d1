#!/usr/bin/env bash
# build.sh run|test|bench: configures and builds one configuration under build/<name>.
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:-run}
jobs=$(nproc)
# A compiler cache, when the machine has one, makes rebuilds in several checkouts cheap.
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
# Under CI a warning fails the build; VELMAR_WERROR=ON|OFF says so either way.
werror=OFF
[ -n "${CI:-}" ] && werror=ON
werror=${VELMAR_WERROR:-$werror}
case "$kind" in
  run)   cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMAR_WERROR="$werror" "${launcher[@]}" >/dev/null ;;
  test)  cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMAR_SANITIZE=ON -DVELMAR_TESTS=ON -DVELMAR_WERROR="$werror" "${launcher[@]}" >/dev/null ;;
  bench) cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMAR_BENCH=ON -DVELMAR_WERROR="$werror" "${launcher[@]}" >/dev/null ;;
  *) echo "usage: build.sh run|test|bench" >&2; exit 2 ;;
esac
cmake --build "build/$kind" -j "$jobs"
