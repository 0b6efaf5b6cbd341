#!/usr/bin/env bash
# A screenshot of kassolto.exe under wine at 96 DPI with the engine stand-in's empty view,
# window frame included, as a BMP file.
#   host/scripts/screenshot.sh OUTPUT.bmp [BUILD_DIR]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
OUTPUT="$(realpath -m "${1:?output .bmp file}")"
HOST_BUILD_DIR="${2:-${HOST_BUILD_DIR:-$ROOT/build-host}}"
source "$ROOT/host/scripts/wine_session.sh"
configure_and_build_host "$HOST_BUILD_DIR"
run_in_wine_session bash "$ROOT/host/tests/screenshot_run.sh" "$HOST_BUILD_DIR" "$OUTPUT"
