#!/usr/bin/env bash
# End-to-end runs of the shipped program under wine: kassolto.exe with the real engine and the
# application library, one scenario a call:
#   app_e2e.sh run|dpi
# The program is installed into a folder with a non-ASCII name and started from another working
# directory; the probe looks at it from outside (window, pixels, message boxes), the engine's
# log tells the order of the end, and the database is read with sqlite3 once the program is gone.
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$HERE/wine_common.sh"
source "$HERE/host_install.sh"

scenario="${1:?scenario}"
BIN="${KASSOLTO_HOST_BIN:?}"
APP_LIBRARY="${KASSOLTO_APP_LIBRARY:?}"

WORK="$(mktemp -d "${TMPDIR:-/tmp}/kassolto-app-e2e.XXXXXX")"
[ -n "${KASSOLTO_KEEP_E2E:-}" ] || trap 'rm -rf "$WORK"' EXIT
INSTALL="$WORK/Bücher Ä€"
CWD="$WORK/elsewhere"
mkdir -p "$CWD"
install_app_into "$INSTALL" "$BIN" "$APP_LIBRARY"
PROBE="$BIN/kassolto_probe.exe"
DATA_DIR="$(ls -d "$WINEPREFIX"/drive_c/users/*/AppData/Roaming 2>/dev/null | grep -v /Public/ | head -1)/Kassolto Software/kassolto/Kassolto"
DB="$DATA_DIR/kassolto.db"

source "$HERE/e2e_checks.sh"

# Into a file, never a pipe: a wineserver that the probe starts keeps a pipe open until it ends.
probe() {
    local code=0
    timeout --kill-after=5 90 "$WINE64" "$PROBE" "$@" > "$WORK/probe.out" 2>&1 || code=$?
    tr -d '\r' < "$WORK/probe.out"
    return "$code"
}
wait_for_line() {  # wait_for_line NAME TEXT: the engine's log has a line starting so (60 s)
    local tries=0
    while ! grep -q "^$2" "$WORK/$1.log" && [ $tries -lt 600 ]; do
        sleep 0.1
        tries=$((tries + 1))
    done
    grep -q "^$2" "$WORK/$1.log"
}
probe_to() { local file="$1"; shift; probe "$@" > "$WORK/$file"; }
sql() { sqlite3 -readonly "$DB" "$1"; }

# start NAME: starts the program in the background; NAME.log (engine), NAME.err, NAME.code.
start() {
    local name="$1"
    : > "$WORK/$name.log"
    (
        cd "$CWD"
        export KASSOLTO_ENGINE_LOG="$(winpath "$WORK/$name.log")"
        code=0
        timeout --kill-after=5 120 "$WINE64" "$INSTALL/kassolto.exe" 2> "$WORK/$name.err" || code=$?
        echo "$code" > "$WORK/$name.code"
    ) &
    echo $! > "$WORK/$name.pid"
}
# finish NAME: the exit code, once the program has ended (at most two minutes). Polled: it runs
# in command substitutions, which cannot wait for the script's own children.
finish() {
    local tries=0
    while [ ! -s "$WORK/$1.code" ] && [ $tries -lt 600 ]; do
        sleep 0.2
        tries=$((tries + 1))
    done
    cat "$WORK/$1.code" 2>/dev/null || echo none
}
dump() {
    for f in "$WORK/$1".{log,err,code} "$WORK"/*.probe; do
        [ -f "$f" ] || continue
        echo "--- ${f##*/}" >&2
        cat "$f" >&2
    done
}

# Places on the main window at 100 %: the white sidebar, the navy logo tile, and the
# overview's row of four key-figure cards (white cards on the light-grey column, which shows
# alone while the overview still loads).
SIDEBAR="5,300=FFFFFF 5,400=FFFFFF"
LOGO="23,41=1E3A8A 41,24=1E3A8A"
CARDS="460,90=FFFFFF 700,95=FFFFFF 1000,160=FFFFFF 1240,90=FFFFFF 346,120=F8FAFC 576,120=F8FAFC"

scenario_run() {
    local before=$failures
    start first
    probe window 60 > "$WORK/window.probe" || true
    check "shown at (10,10) with 1280x720" has "$WORK/window.probe" "window=10,10,1280,720"
    # Untouched, the loaded overview is painted: the host's loop alone delivers the load's
    # result from its worker thread and the repaint (a stalled dispatcher waits for input).
    check "the loaded overview is painted without any input" wait_for_line first "loaded_paint"
    # shellcheck disable=SC2086
    check "sidebar, logo tile and card row drawn" \
        probe_to pixels.probe pixels 60 "$(winpath "$WORK/first.bmp")" $SIDEBAR $LOGO $CARDS
    probe layout > "$WORK/layout.probe" || true
    local client; client="$(sed -n 's/^client=\([^ ]*\).*/\1/p' "$WORK/layout.probe")"
    check "the view and the application fill the client area" \
        has "$WORK/layout.probe" "client=$client view=$client app=$client"
    # A click on the second section reaches the application: its tile takes its teal icon, the
    # first one gives its navy up.
    probe click 150 222 >/dev/null || true
    check "a click selects the second section" probe_to clicked.probe pixels 30 \
        "$(winpath "$WORK/clicked.bmp")" 28,212=0F766E 28,140=E4E7F1
    probe resize 1000 640 >/dev/null || true
    sleep 1
    probe layout > "$WORK/resized.probe" || true
    client="$(sed -n 's/^client=\([^ ]*\).*/\1/p' "$WORK/resized.probe")"
    check "a resize is followed" bash -c \
        "grep -qF 'client=$client view=$client app=$client' '$WORK/resized.probe' && [ '$client' != '$(sed -n 's/^client=\([^ ]*\).*/\1/p' "$WORK/layout.probe")' ]"
    check "the database is in the roaming application-data folder" [ -f "$DB" ]

    # A second start while the first runs: the message, then exit code 1 and no window of its own.
    start second
    probe message Kassolto 60 > "$WORK/message.probe" || true
    check "the second start says so" [ "$(cat "$WORK/message.probe")" = "Kassolto ist bereits geöffnet." ]
    check "the second start ends with 1" [ "$(finish second)" = 1 ]
    check "the second start made no view" lacks "$WORK/second.log" "controller_create"
    check "the host reports the failed start" has "$WORK/second.err" "Failed to create view controller."
    check "the first one still runs" [ ! -s "$WORK/first.code" ]

    probe close >/dev/null || true
    check "WM_CLOSE ends it with 0" [ "$(finish first)" = 0 ]
    check "the application ends before the view and the engine" in_order "$WORK/first.log" \
        "frame_shown" "first_paint" "loaded_paint" "close" "controller_destroy" "app_shutdown" \
        "engine_end"
    check "the write-ahead log was checkpointed" [ ! -e "$DB-wal" ]
    check "the lock file was released" [ ! -e "$DATA_DIR/kassolto.lock" ]
    check "integrity_check ok" [ "$(sql 'PRAGMA integrity_check')" = ok ]
    check "schema 5" [ "$(sql 'PRAGMA user_version')" = 5 ]
    check "168 accounts" [ "$(sql 'SELECT COUNT(*) FROM accounts')" = 168 ]
    check "one schema row in the audit log" \
        [ "$(sql "SELECT COUNT(*) FROM audit_log WHERE action = 'CREATE_SCHEMA'")" = 1 ]
    [ $failures -eq "$before" ] || dump first
}

scenario_dpi() {
    local before=$failures
    set_dpi 144
    start dpi
    probe window 60 > "$WORK/window.probe" || true
    check "144 DPI: shown at (15,15) with 1920x1080" has "$WORK/window.probe" "window=15,15,1920,1080"
    # The same places, one and a half times as far.
    check "144 DPI: sidebar, logo tile and a card drawn scaled" \
        probe_to pixels.probe pixels 60 "$(winpath "$WORK/dpi.bmp")" \
        8,450=FFFFFF 34,61=1E3A8A 61,36=1E3A8A 690,135=FFFFFF
    probe close >/dev/null || true
    check "144 DPI: exit code 0" [ "$(finish dpi)" = 0 ]
    set_dpi 96
    [ $failures -eq "$before" ] || dump dpi
}

case "$scenario" in
    run | dpi) "scenario_$scenario" ;;
    *) echo "unknown scenario: $scenario" >&2; exit 2 ;;
esac

echo "app_e2e $scenario: $((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
