#!/usr/bin/env bash
# Online download of a 32 MiB package: `velmar fw --update --online` (optimised build, default
# simulated host) against curl fetching the same file from the same local HTTPS server.
# The package is a real one for adapter0 (velmar-sim package --size), and the update is answered
# "n" at its confirmation: velmar's time is the download, the package check and the program's
# start, with nothing installed. Alternates the two, three runs each (or [runs]), and prints
# each time, the medians, their ratio (velmar time / curl time: 1.0 means as fast as curl) and
# the machine's load.
#
#   bash bench/online_download.sh [runs]     (VELMAR_BENCH_BUILD=dir: a build with velmar and
#                                             velmar-sim; otherwise build/run is made)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
runs=${1:-3}
if [ -n "${VELMAR_BENCH_BUILD:-}" ]; then
  build=$VELMAR_BENCH_BUILD
else
  bash scripts/build.sh run >/dev/null
  build=$root/build/run
fi
velmar=$build/velmar
sim=$build/velmar-sim
source bench/timing.sh
work=$(mktemp -d)
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

cd "$work"
openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 -subj "/CN=bench CA" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr -subj "/CN=127.0.0.1" 2>/dev/null
echo "subjectAltName=IP:127.0.0.1" >san.cnf
openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2 \
  -extfile san.cnf 2>/dev/null
mkdir -p www/files www/docsearch sim out
export VELMAR_SIM_DIR=$work/sim
"$velmar" --list >/dev/null
"$sim" package adapter0 -o www/files/pkg.pkg --size $((32 << 20)) >/dev/null
size=$(stat -c %s www/files/pkg.pkg)
python3 "$root/tests/e2e/https_server.py" www server.pem server.key port &
server_pid=$!
for _ in $(seq 100); do [ -s port ] && break; sleep 0.1; done
base="https://127.0.0.1:$(cat port)"
# adapter0 of the default host.
printf '{\n  "Version": "1.0.0.0",\n  "URL": "%s/files/pkg.pkg",\n}\n' "$base" \
  >"www/docsearch/PCI-ID=e7c1:6a10:e7c1:1010"
export VELMAR_ONLINE_ENDPOINT=$base VELMAR_ONLINE_CA_BUNDLE=$work/ca.pem

online() { (cd out && "$velmar" -i 1 fw --update --online <<<"n"); }
velmar_times=() curl_times=()
for _ in $(seq "$runs"); do
  rm -f out/*
  velmar_times+=("$(time_ms online)")
  [ "$(stat -c %s out/KRV*.pkg)" -eq "$size" ] || { echo "velmar download incomplete" >&2; exit 1; }
  rm -f out/*
  curl_times+=("$(time_ms curl -sS --cacert ca.pem -o out/curl.pkg "$base/files/pkg.pkg")")
  [ "$(stat -c %s out/curl.pkg)" -eq "$size" ] || { echo "curl download incomplete" >&2; exit 1; }
done
middle() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
mv=$(middle "${velmar_times[@]}")
mc=$(middle "${curl_times[@]}")
echo "package: $size bytes"
echo "velmar runs (ms): ${velmar_times[*]}"
echo "curl runs (ms):   ${curl_times[*]}"
awk -v v="$mv" -v c="$mc" 'BEGIN { printf "median velmar %d ms, median curl %d ms, ratio velmar/curl %.2f\n", v, c, v / c }'
echo "load:$(uptime | sed 's/.*load average//')"
