#!/usr/bin/env bash
# Start-up benchmark of the shipped program under wine against the Linux start (figures, not
# pass/fail): see host/tests/app_bench_runs.sh. Needs a Windows build of the application and the
# Linux build's tools/kassolto_startup_probe.
#   host/scripts/app_bench.sh WINDOWS_APP_BUILD_DIR LINUX_BUILD_DIR [HOST_BUILD_DIR]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
APP_BUILD="$(realpath "${1:?Windows build of the application}")"
LINUX_BUILD="$(realpath "${2:?Linux build}")"
HOST_BUILD_DIR="${3:-${HOST_BUILD_DIR:-$ROOT/build-host}}"
source "$ROOT/host/scripts/wine_session.sh"
configure_and_build_host "$HOST_BUILD_DIR"
run_in_wine_session bash "$ROOT/host/tests/app_bench_runs.sh" "$HOST_BUILD_DIR/bin" \
    "$APP_BUILD/app/app.so" "$LINUX_BUILD/tools/kassolto_startup_probe"
