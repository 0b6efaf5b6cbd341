#!/usr/bin/env bash
# Cross-builds the Windows host with mingw-w64 and runs its tests under wine on a virtual X
# display, in a private wine prefix that is removed afterwards.
#   host/scripts/test.sh [BUILD_DIR [CTEST ARGUMENTS...]]   (default: build-host beside host/)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
HOST_BUILD_DIR="${1:-${HOST_BUILD_DIR:-$ROOT/build-host}}"
[ $# -eq 0 ] || shift
source "$ROOT/host/scripts/wine_session.sh"
configure_and_build_host "$HOST_BUILD_DIR"
run_in_wine_session ctest --test-dir "$HOST_BUILD_DIR" --output-on-failure --timeout 600 "$@"
