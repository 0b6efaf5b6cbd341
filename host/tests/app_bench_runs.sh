#!/usr/bin/env bash
# The start-up benchmark of the shipped program inside a wine session (see host/scripts/app_bench.sh):
# process start to the first frame that shows the loaded overview, median of 5 starts after one
# warm-up start, on an empty database and on one with 20,000 bookings; the Linux program's
# start-up probe on the same database files alongside.
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$HERE/wine_common.sh"
source "$HERE/host_install.sh"
BIN="${1:?host bin folder}"
APP_LIBRARY="${2:?app.so}"
LINUX_PROBE="${3:?kassolto_startup_probe}"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kassolto-app-bench.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT

bash "$HERE/boot_prefix.sh" >/dev/null
install_app_into "$WORK/app" "$BIN" "$APP_LIBRARY"
ROAMING="$(ls -d "$WINEPREFIX"/drive_c/users/*/AppData/Roaming | grep -v /Public/ | head -1)"
ROOT_DIR="$ROAMING/Kassolto Software/kassolto"

median() { sort -g | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }

windows_start() {  # one start; prints the ms of the first loaded frame
    : > "$WORK/log"
    KASSOLTO_ENGINE_LOG="$(winpath "$WORK/log")" timeout 120 "$WINE64" "$WORK/app/kassolto.exe" \
        >/dev/null 2>&1 &
    local pid=$! tries=0
    while ! grep -q '^loaded_paint' "$WORK/log" && [ $tries -lt 600 ]; do sleep 0.1; tries=$((tries + 1)); done
    timeout 30 "$WINE64" "$BIN/kassolto_probe.exe" close >/dev/null 2>&1 || true
    wait "$pid" || true
    sed -n 's/^loaded_paint ms=//p' "$WORK/log"
}

linux_start() {  # the Linux program on the same data folder and the same X display
    QT_QPA_PLATFORM=xcb "$LINUX_PROBE" "$ROOT_DIR" 2>/dev/null | sed -n 's/^process_start_to_first_data_frame_ms: //p'
}

for size in empty 20000; do
    rm -rf "$ROOT_DIR"
    mkdir -p "$ROOT_DIR"
    if [ "$size" != empty ]; then
        QT_QPA_PLATFORM=offscreen "$LINUX_PROBE" --fill "$size" "$ROOT_DIR" >/dev/null
    fi
    windows_start >/dev/null  # warm-up (and, when empty, the creation of the database)
    : > "$WORK/win_ms"; : > "$WORK/linux_ms"
    for _ in 1 2 3 4 5; do
        windows_start >> "$WORK/win_ms"
        linux_start >> "$WORK/linux_ms"
    done
    printf '%s bookings: kassolto.exe under wine %.0f ms, Linux %.0f ms (medians of %d and %d starts)\n' \
        "$size" "$(median < "$WORK/win_ms")" "$(median < "$WORK/linux_ms")" \
        "$(grep -c . "$WORK/win_ms")" "$(grep -c . "$WORK/linux_ms")"
done
