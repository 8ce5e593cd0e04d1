#!/usr/bin/env bash
# windows-build.sh [release|test]: the 64-bit Windows build (velmar.exe, velmar-sim.exe and, for
# "test", the test programs) with mingw-w64 under build/win-<kind>. The libraries come from
# scripts/windows-deps.sh, which this runs first (it does nothing when its prefix is current).
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:-release}
jobs=${VELMAR_JOBS:-$(nproc)}
bash scripts/windows-deps.sh
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
werror=OFF
[ -n "${CI:-}" ] && werror=ON
werror=${VELMAR_WERROR:-$werror}
tests=OFF
[ "$kind" = test ] && tests=ON
case "$kind" in release|test) ;; *) echo "usage: windows-build.sh release|test" >&2; exit 2 ;; esac
# The build runs the manual page generator under wine: its prefix lives in the work tree.
export WINEPREFIX=${WINEPREFIX:-$PWD/build/wine} WINEDEBUG=-all
cmake -S . -B "build/win-$kind" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-mingw64.cmake" \
  -DVELMAR_WIN_PREFIX="$PWD/build/win-deps/prefix" -DCMAKE_BUILD_TYPE=Release -DVELMAR_TESTS=$tests \
  -DVELMAR_WERROR="$werror" "${launcher[@]}" >/dev/null
cmake --build "build/win-$kind" -j "$jobs"
if [ "$kind" = release ]; then
  # The zip of velmar.exe (with its manifest and version resource) and velmar-sim.exe.
  (cd "build/win-$kind" && cpack -G ZIP >/dev/null)
  ls "build/win-$kind"/velmar-*-win64.zip
fi
