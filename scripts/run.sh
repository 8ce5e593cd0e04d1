#!/usr/bin/env bash
# Sets up the machine, builds the optimised program and runs it against the default simulated
# host (created in ~/.velmar-sim on first use; VELMAR_SIM_DIR names another folder).
# Arguments are passed to velmar; without any it lists the adapters.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh >&2
bash scripts/build.sh run >&2
if (($#)); then exec build/run/velmar "$@"; else exec build/run/velmar --list; fi
