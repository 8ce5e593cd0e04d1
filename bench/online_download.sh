#!/usr/bin/env bash
# Online download of a 32 MiB package: `velmar fw --update --online` (optimised build, default
# simulated host) against curl fetching the same file from the same local HTTPS server.
# Alternates the two, three runs each, and prints each time, the medians, their ratio
# (curl time / velmar time: 1.0 means as fast as curl) and the machine's load.
#
#   bash bench/online_download.sh [runs]     (VELMAR_BENCH_BINARY=path: time that binary instead)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}
# VELMAR_BENCH_BINARY names another velmar to time (the optimised build is made otherwise).
if [ -n "${VELMAR_BENCH_BINARY:-}" ]; then
  velmar=$VELMAR_BENCH_BINARY
else
  bash scripts/build.sh run >/dev/null
  velmar=$PWD/build/run/velmar
fi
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
head -c $((32 << 20)) /dev/urandom >www/files/pkg.bin
python3 "$OLDPWD/tests/e2e/https_server.py" www server.pem server.key port &
server_pid=$!
for _ in $(seq 100); do [ -s port ] && break; sleep 0.1; done
base="https://127.0.0.1:$(cat port)"
# adapter0 of the default host.
printf '{\n  "Version": "1.0.0.0",\n  "URL": "%s/files/pkg.bin",\n}\n' "$base" \
  >"www/docsearch/PCI-ID=e7c1:6a10:e7c1:1010"
export VELMAR_SIM_DIR=$work/sim VELMAR_ONLINE_ENDPOINT=$base VELMAR_ONLINE_CA_BUNDLE=$work/ca.pem
"$velmar" --list >/dev/null

now() { date +%s.%N; }
velmar_times=() curl_times=()
for i in $(seq "$runs"); do
  rm -f out/*
  t0=$(now)
  (cd out && "$velmar" -i 1 fw --update --online -y >/dev/null 2>&1) || true
  t1=$(now)
  [ "$(stat -c %s out/KRV*.pkg)" -eq $((32 << 20)) ] || { echo "velmar download incomplete" >&2; exit 1; }
  velmar_times+=("$(echo "$t1 - $t0" | bc -l)")
  rm -f out/*
  t0=$(now)
  curl -sS --cacert ca.pem -o out/curl.pkg "$base/files/pkg.bin"
  t1=$(now)
  curl_times+=("$(echo "$t1 - $t0" | bc -l)")
done
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
mv=$(median "${velmar_times[@]}")
mc=$(median "${curl_times[@]}")
echo "velmar runs (s): ${velmar_times[*]}"
echo "curl runs (s):   ${curl_times[*]}"
printf 'median velmar %.3f s, median curl %.3f s, ratio curl/velmar %.2f\n' "$mv" "$mc" "$(echo "$mc / $mv" | bc -l)"
echo "load: $(uptime)"
