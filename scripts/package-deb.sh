#!/usr/bin/env bash
# package-deb.sh: the Debian package of the Linux Release build (velmar, velmar-sim, the manual
# page and the bash completion). As root it installs the package, runs the installed program
# against a fresh simulated host and removes the package again; otherwise it unpacks it into a
# temporary root and runs it from there.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh run
rm -f build/run/velmar_*.deb
(cd build/run && cpack -G DEB >/dev/null)
deb=$(ls build/run/velmar_*.deb)
echo "package-deb: $deb, $(stat -c %s "$deb") bytes"
sim=$(mktemp -d)
root=/
if [ "$(id -u)" -eq 0 ]; then
  dpkg -i "$deb" >/dev/null
  trap 'rm -rf "$sim"; dpkg -r velmar >/dev/null' EXIT
else
  root=$(mktemp -d)
  dpkg -x "$deb" "$root"
  trap 'rm -rf "$sim" "$root"' EXIT
fi
for f in usr/bin/velmar usr/bin/velmar-sim usr/share/man/man1/velmar.1 usr/share/bash-completion/completions/velmar; do
  [ -s "$root/$f" ] || { echo "package-deb: $f is not in the package" >&2; exit 1; }
done
VELMAR_SIM_DIR=$sim "$root/usr/bin/velmar" --list | grep -q 'KN-' ||
  { echo "package-deb: the installed velmar lists no adapter" >&2; exit 1; }
VELMAR_SIM_DIR=$sim "$root/usr/bin/velmar-sim" list | grep -q adapter0 ||
  { echo "package-deb: the installed velmar-sim lists no adapter" >&2; exit 1; }
echo "package-deb: installed under $root and ran velmar and velmar-sim"
