#!/usr/bin/env bash
# Takes the screenshot of host/scripts/screenshot.sh inside a wine session.
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$HERE/wine_common.sh"
source "$HERE/host_install.sh"
BUILD="${1:?build folder}"
OUTPUT="${2:?output file}"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kassolto-shot.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT
bash "$HERE/boot_prefix.sh" >/dev/null
install_host_into "$WORK/app" "$BUILD/bin"
{
    echo "log=$(winpath "$WORK/log")"
    echo "then=screenshot:$(winpath "$OUTPUT")"
    echo "then=close"
} > "$WORK/instructions"
KASSOLTO_STANDIN_INSTRUCTIONS="$(winpath "$WORK/instructions")" \
    timeout --kill-after=5 60 "$WINE64" "$WORK/app/kassolto.exe"
grep -q "screenshot saved" "$WORK/log" || { echo "no screenshot taken" >&2; exit 1; }
echo "saved $OUTPUT"
