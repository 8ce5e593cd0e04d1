# Sourced by the timed benchmark scripts: time_ms CMD... prints the whole-run time of one run
# in milliseconds (output dropped, failures ignored); median reads three numbers, prints the middle.
time_ms() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 || true
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}
median() { sort -n | sed -n 2p; }
