#!/usr/bin/env bash
# Benchmarks of the Windows host under wine (figures, not pass/fail):
#  - 200,000 SendMessageW to the host window against a bare window, timed by the engine
#    stand-in in one run;
#  - the median of 10 interleaved starts, process start to the first frame shown, against a
#    bare program that creates and shows a window alike.
#   host/scripts/bench.sh [BUILD_DIR]   (default: build-host beside host/)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
HOST_BUILD_DIR="${1:-${HOST_BUILD_DIR:-$ROOT/build-host}}"
source "$ROOT/host/scripts/wine_session.sh"
configure_and_build_host "$HOST_BUILD_DIR"
run_in_wine_session bash "$ROOT/host/tests/bench_runs.sh" "$HOST_BUILD_DIR"
