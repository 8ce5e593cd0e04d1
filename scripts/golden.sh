#!/usr/bin/env bash
# Golden output of the program: runs a fixed list of command lines against fresh simulated hosts
# and keeps what each printed, so that a restructuring can show it changed no output.
#
#   scripts/golden.sh run BUILD_DIR OUT_DIR [LIST]   run every line of LIST (default:
#                                                    scripts/golden.list) with BUILD_DIR/velmar
#                                                    and BUILD_DIR/velmar-sim (a Release build),
#                                                    one result file per line in OUT_DIR
#   scripts/golden.sh compare DIR_A DIR_B [-v]       list the lines whose results differ (-v: with
#                                                    a diff of each); exit status 1 if any differ
#
# A baseline made from the last commit before the restructuring is kept at
# /work/wt/golden-base-out (built in /work/wt/golden-base); compare a build against it with
#   cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=Release && cmake --build build/run -j3
#   scripts/golden.sh run build/run /tmp/golden-new && scripts/golden.sh compare /work/wt/golden-base-out /tmp/golden-new
# After a change of the list, run the baseline again from its build (about half a minute):
#   scripts/golden.sh run /work/wt/golden-base/build/run /work/wt/golden-base-out
# Lines of commands that were placeholders at the baseline differ once those commands are built.
# GOLDEN_JOBS=N runs N lines at a time (default 4); GOLDEN_KEEP=1 keeps the temp folders.
#
# LIST format: one command line per line, "PRESET SNIPPET"; '#' starts a comment line. The
# snippet is bash, run in a fresh empty working folder (also $W) against a fresh copy of a host
# made from PRESET, with standard input from /dev/null unless the snippet pipes something in.
# The hosts run on the simulator's virtual clock, so that waits and measured durations (such as
# those in core dump segment headers) do not depend on the machine's load.
# In the snippet `v` runs velmar and `s` runs velmar-sim, both on that host.
#
# Each result file holds the snippet, its standard output, standard error, exit status and the
# names, sizes and SHA-256 of the files it left in the working folder. What truly varies from
# run to run is masked: the temp folder of the run reads <TMP>, and wall-clock times the program
# prints (dates like "01/03/2027 10:41:07", "2027-01-03 10:41:07", "2027-01-03_10-41-07",
# "Sun Jan  3 10:41:07 2027") read <TIME>, also inside the files it wrote, and the binary date
# records of core dumps (year 2020-2047 to second, 16 bits each) are zeroed before hashing.
set -u

die() { echo "golden.sh: $*" >&2; exit 2; }

mask() {
  sed -E -e "s#${GOLDEN_TMP}#<TMP>#g" \
    -e 's#[0-9]{2}/[0-9]{2}/[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}#<TIME>#g' \
    -e 's/[0-9]{4}-[0-9]{2}-[0-9]{2}[ T][0-9]{2}:[0-9]{2}:[0-9]{2}(\.[0-9]+)?/<TIME>/g' \
    -e 's/[0-9]{4}-[0-9]{2}-[0-9]{2}_[0-9]{2}-[0-9]{2}-[0-9]{2}/<TIME>/g' \
    -e 's/(Mon|Tue|Wed|Thu|Fri|Sat|Sun) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}/<TIME>/g'
}

# SHA-256 of a file after the masks above, and with the binary date records of core files
# (16-bit year, month, day, hour, minute, second) zeroed.
file_hash() {
  mask <"$1" | python3 -c '
import hashlib, re, sys
data = sys.stdin.buffer.read()
record = re.compile(rb"[\xe4-\xff]\x07[\x01-\x0c]\x00[\x01-\x1f]\x00[\x00-\x17]\x00[\x00-\x3b]\x00[\x00-\x3b]\x00", re.S)
print(hashlib.sha256(record.sub(b"\0" * 12, data)).hexdigest())'
}

# Runs line number $1 of the list; called in parallel by `run`.
run_one() {
  local n=$1 line preset snippet key dir
  line=$(sed -n "${n}p" "$GOLDEN_LIST_COPY")
  preset=${line%% *}
  snippet=${line#* }
  key=$(printf '%s' "$line" | sha1sum | cut -c1-12)
  dir="$GOLDEN_TMP/line$n"
  mkdir -p "$dir/work" "$dir/home"
  cp -a "$GOLDEN_TMP/host-$preset" "$dir/sim"
  (
    cd "$dir/work" || exit 125
    export VELMAR_SIM_DIR="$dir/sim" HOME="$dir/home" W="$dir/work" TZ=UTC LC_ALL=C TERM=dumb COLUMNS=120
    export GOLDEN_VELMAR GOLDEN_SIM
    timeout 120 bash -c 'v() { "$GOLDEN_VELMAR" "$@"; }; s() { "$GOLDEN_SIM" "$@"; }; '"$snippet" \
      <"${GOLDEN_STDIN:-/dev/null}" >"$dir/out" 2>"$dir/err"
    echo $? >"$dir/rc"
  )
  {
    printf '== %s\n-- stdout\n' "$line"
    mask <"$dir/out"
    printf -- '-- stderr\n'
    mask <"$dir/err"
    printf -- '-- exit %s\n-- files\n' "$(cat "$dir/rc")"
    (cd "$dir/work" && find . -type f | LC_ALL=C sort | while read -r f; do
      printf '%s %s %s\n' "$f" "$(stat -c %s "$f")" "$(file_hash "$f")"
    done)
  } >"$GOLDEN_OUT/$key.txt"
  printf '%s\t%s\n' "$key" "$line" >"$dir/index"
  [[ -n ${GOLDEN_KEEP:-} ]] || rm -rf "$dir/sim" "$dir/work" "$dir/home"
}

cmd_run() {
  [[ $# -ge 2 ]] || die "usage: golden.sh run BUILD_DIR OUT_DIR [LIST]"
  local build out list presets p total
  build=$(cd "$1" && pwd) || die "no build folder $1"
  out=$2
  list=${3:-$(dirname "$0")/golden.list}
  [[ -x $build/velmar && -x $build/velmar-sim ]] || die "$build has no velmar and velmar-sim"
  [[ -f $list ]] || die "no list $list"
  mkdir -p "$out" || die "cannot make $out"
  rm -f "$out"/*.txt "$out/index.tsv"
  export GOLDEN_OUT GOLDEN_TMP GOLDEN_LIST_COPY GOLDEN_VELMAR GOLDEN_SIM
  GOLDEN_OUT=$(cd "$out" && pwd)
  GOLDEN_TMP=$(mktemp -d /tmp/golden-XXXXXX)
  GOLDEN_VELMAR=$build/velmar
  GOLDEN_SIM=$build/velmar-sim
  GOLDEN_LIST_COPY=$GOLDEN_TMP/list
  grep -v -e '^[[:space:]]*#' -e '^[[:space:]]*$' "$list" >"$GOLDEN_LIST_COPY"
  presets=$(cut -d' ' -f1 "$GOLDEN_LIST_COPY" | sort -u)
  for p in $presets; do
    "$GOLDEN_SIM" --dir "$GOLDEN_TMP/host-$p" create --preset "$p" >/dev/null &&
      "$GOLDEN_SIM" --dir "$GOLDEN_TMP/host-$p" clock on >/dev/null || die "cannot make a host from preset $p"
  done
  total=$(wc -l <"$GOLDEN_LIST_COPY")
  export -f run_one mask file_hash
  seq 1 "$total" | xargs -P "${GOLDEN_JOBS:-4}" -I{} bash -c 'run_one {}'
  for ((i = 1; i <= total; ++i)); do cat "$GOLDEN_TMP/line$i/index"; done >"$GOLDEN_OUT/index.tsv"
  local dup
  dup=$(cut -f1 "$GOLDEN_OUT/index.tsv" | sort | uniq -d | head -1)
  [[ -z $dup ]] || echo "golden.sh: a line appears twice in the list ($dup)" >&2
  [[ -n ${GOLDEN_KEEP:-} ]] && echo "kept $GOLDEN_TMP" || rm -rf "$GOLDEN_TMP"
  echo "$total command lines run, results in $GOLDEN_OUT"
}

cmd_compare() {
  [[ $# -ge 2 ]] || die "usage: golden.sh compare DIR_A DIR_B [-v]"
  local a=$1 b=$2 verbose=${3:-} key line differ=0 same=0 only=0
  [[ -f $a/index.tsv && -f $b/index.tsv ]] || die "both folders need an index.tsv (made by golden.sh run)"
  while IFS=$'\t' read -r key line; do
    if [[ ! -f $b/$key.txt ]]; then
      echo "only in $a: $line"
      only=$((only + 1))
    elif cmp -s "$a/$key.txt" "$b/$key.txt"; then
      same=$((same + 1))
    else
      echo "differs: $line"
      [[ $verbose == -v ]] && diff -u "$a/$key.txt" "$b/$key.txt" | tail -n +3 | sed 's/^/    /'
      differ=$((differ + 1))
    fi
  done <"$a/index.tsv"
  while IFS=$'\t' read -r key line; do
    [[ -f $a/$key.txt ]] || { echo "only in $b: $line"; only=$((only + 1)); }
  done <"$b/index.tsv"
  echo "$((same + differ)) command lines compared: $same identical, $differ differ, $only in one folder only"
  [[ $differ -eq 0 && $only -eq 0 ]]
}

case ${1:-} in
  run) shift; cmd_run "$@" ;;
  compare) shift; cmd_compare "$@" ;;
  *) sed -n '2,/^set -u/p' "$0" | grep '^#' | sed 's/^# \{0,1\}//'; exit 2 ;;
esac
