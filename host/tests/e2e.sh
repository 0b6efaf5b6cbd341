#!/usr/bin/env bash
# End-to-end runs of kassolto.exe under wine with the engine stand-in, one scenario a call:
#   e2e.sh run|consume_size|dpi|title_bar|failures
# The program is installed into a folder with a non-ASCII name and started from another
# working directory; the stand-in logs what it gets and sees, the recording dwmapi.dll the
# title-bar calls.
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$HERE/wine_common.sh"
source "$HERE/host_install.sh"

scenario="${1:?scenario}"
BIN="${KASSOLTO_HOST_BIN:?}"
UNIT="${KASSOLTO_HOST_UNIT_DIR:?}"

WORK="$(mktemp -d "${TMPDIR:-/tmp}/kassolto-e2e.XXXXXX")"
[ -n "${KASSOLTO_KEEP_E2E:-}" ] || trap 'rm -rf "$WORK"' EXIT
INSTALL="$WORK/Bücher Ä€"
CWD="$WORK/elsewhere"
PERSONALIZE='HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize'

source "$HERE/e2e_checks.sh"

count_is() { [ "$(grep -cF -- "$2" "$1" || true)" -eq "$3" ]; }
# The first line that starts with a prefix, or "".
line_of() { grep -m1 -F -- "$2" "$1" || true; }
field() { sed -n "s/.* $2=\([^ ]*\).*/\1/p" <<<"$1"; }

install_host() {  # install_host [without-app]
    rm -rf "$INSTALL"
    install_host_into "$INSTALL" "$BIN" "$UNIT"
    [ "${1:-}" != without-app ] || rm "$INSTALL/data/app.so"
    # Planted in the working directory: it must never be the one the engine gets.
    mkdir -p "$CWD/data"
    : > "$CWD/data/app.so"
}

set_theme() {  # set_theme absent | TYPE DATA
    if [ "$1" = absent ]; then
        "$WINE64" reg delete "$PERSONALIZE" /v AppsUseLightTheme /f >/dev/null 2>&1 || true
    else
        "$WINE64" reg add "$PERSONALIZE" /v AppsUseLightTheme /t "$1" /d "$2" /f >/dev/null 2>&1
    fi
}

# run_host NAME [--min] ARGS... < instructions: starts the program, leaves NAME.log (stand-in),
# NAME.dwm (title-bar calls), NAME.err (standard error) and NAME.code (exit code) in $WORK.
run_host() {
    local name="$1"; shift
    local minimised=0
    if [ "${1:-}" = --min ]; then minimised=1; shift; fi
    local log="$WORK/$name.log" dwm="$WORK/$name.dwm"
    { echo "log=$(winpath "$log")"; cat; } > "$WORK/$name.instructions"
    : > "$log"; : > "$dwm"
    local code=0
    (
        cd "$CWD"
        export KASSOLTO_STANDIN_INSTRUCTIONS="$(winpath "$WORK/$name.instructions")"
        export KASSOLTO_DWM_LOG="$(winpath "$dwm")"
        export WINEDLLOVERRIDES="dwmapi=n,b;mscoree=;mshtml="
        if [ "$minimised" -eq 1 ]; then
            exec timeout --kill-after=5 40 "$WINE64" cmd /c start /min /wait "" \
                "$(winpath "$INSTALL/kassolto.exe")" "$@"
        fi
        exec timeout --kill-after=5 40 "$WINE64" "$INSTALL/kassolto.exe" "$@"
    ) 2> "$WORK/$name.err" || code=$?
    echo "$code" > "$WORK/$name.code"
}

exit_code() { cat "$WORK/$1.code"; }

dump() {  # shows a run's files when a check of it failed
    for f in "$WORK/$1".{log,dwm,err,code}; do
        echo "--- ${f##*/}" >&2
        cat "$f" >&2 || true
    done
}

# The view fills the client area: the layout line's view and client rectangles agree.
view_fills() {
    local line; line="$(line_of "$1" "$2")"
    [ -n "$line" ] && [ "$(field "$line" view)" = "$(field "$line" client)" ]
}

scenario_run() {
    install_host
    set_theme REG_DWORD 0
    run_host run "äöü" "" "x" <<'EOF'
then=activate
then=dpichanged:40,50,1500,900
then=resize:900x600
then=fontchange
then=flip_theme
then=colorization
then=open_url:javascript:alert(1)
then=close
EOF
    local log="$WORK/run.log" before=$failures
    local data; data="$(winpath "$INSTALL")\\data"
    check "exit code 0" [ "$(exit_code run)" = 0 ]
    check "exe-folder paths and three arguments" has "$log" \
        "engine_create assets=$data\\app_assets icu=$data\\icudtl.dat app=$data\\app.so entry= argc=3"
    check "arguments in order as UTF-8" in_order "$log" "arg 0 c3a4c3b6c3bc" "arg 1 -" "arg 2 78"
    check "plugin registered" in_order "$log" "registrar name=KassoltoUrlOpenerPlugin" \
        "registrar_handler name=KassoltoUrlOpenerPlugin set" "next_frame_callback set" "force_redraw" "frame n=1"
    check "hidden until the first frame" has "$log" "callback visible_before=0"
    check "shown normal, found by class, titled" has "$log" \
        "callback_done visible=1 iconic=0 showcmd=1 found_by_class=1 title=kassolto"
    check "shown once" count_is "$log" "relay WM_SHOWWINDOW wparam=1" 1
    local first; first="$(line_of "$log" "layout first_frame")"
    check "96 DPI: (10,10) 1280x720" [ "$(field "$first" window)" = "10,10,1280,720" ]
    local created; created="$(line_of "$log" "controller_create width=")"
    local client; client="$(field "$first" client)"
    check "controller size = client size" \
        [ "0,0,$(field "$created" width),$(field "$created" height)" = "$client" ]
    check "view fills the client area" view_fills "$log" "layout first_frame"
    check "view has the focus" has "$log" "layout first_frame window=10,10,1280,720 client=$client view=$client focus_on_view=1"
    check "activation gives the view the focus" bash -c "grep -F 'layout after_activate' '$log' | grep -qF focus_on_view=1"
    check "WM_DPICHANGED takes the suggested rectangle" \
        [ "$(field "$(line_of "$log" "layout after_dpichanged")" window)" = "40,50,1500,900" ]
    check "a resize keeps the view filling" view_fills "$log" "layout after_resize"
    check "resized" [ "$(field "$(line_of "$log" "layout after_resize")" window)" = "40,50,900,600" ]
    check "WM_FONTCHANGE reloads the fonts" in_order "$log" "relay WM_FONTCHANGE" "reload_fonts"
    local script_hex; script_hex="$(printf '%s' 'javascript:alert(1)' | od -An -tx1 | tr -d ' \n')"
    check "the opener refuses a script address" has "$log" \
        "open_url registrar=KassoltoUrlOpenerPlugin address_hex=$script_hex result=refused"
    check "dark at start, light after the theme change" bash -c "[ \"\$(cat '$WORK/run.dwm')\" = \"\$(printf 'DwmSetWindowAttribute window=1 attribute=20 value=1 size=4\nDwmSetWindowAttribute window=1 attribute=20 value=0 size=4')\" ]"
    check "the controller ends while the window exists, before the loop" in_order "$log" \
        "relay WM_CLOSE" "relay WM_DESTROY" "controller_destroy toplevel_alive=1" "view_destroyed" "engine_end"
    check "nothing after the end" [ "$(tail -1 "$log")" = engine_end ]
    [ $failures -eq "$before" ] || dump run
}

scenario_consume_size() {
    install_host
    run_host consume <<'EOF'
consume=WM_SIZE
then=resize:900x600
then=close
EOF
    local log="$WORK/consume.log" before=$failures
    check "exit code 0" [ "$(exit_code consume)" = 0 ]
    check "WM_SIZE consumed" has "$log" "consumed WM_SIZE"
    local first after
    first="$(line_of "$log" "layout first_frame")"
    after="$(line_of "$log" "layout after_resize")"
    check "the window was resized" [ "$(field "$after" window)" = "10,10,900,600" ]
    check "the view keeps its size" [ "$(field "$after" view)" = "$(field "$first" view)" ]
    check "the view no longer fills" [ "$(field "$after" view)" != "$(field "$after" client)" ]
    [ $failures -eq "$before" ] || dump consume
}

scenario_dpi() {
    install_host
    local dpi expected before
    for dpi in 120 144 96; do
        case $dpi in
            96) expected="10,10,1280,720" ;;
            120) expected="12,12,1600,900" ;;
            144) expected="15,15,1920,1080" ;;
        esac
        set_dpi "$dpi"
        before=$failures
        run_host "dpi$dpi" <<'EOF'
then=close
EOF
        check "$dpi DPI: exit code 0" [ "$(exit_code "dpi$dpi")" = 0 ]
        check "$dpi DPI: the engine reports it" has "$WORK/dpi$dpi.log" "dpi_for_monitor dpi=$dpi"
        check "$dpi DPI: window $expected" \
            [ "$(field "$(line_of "$WORK/dpi$dpi.log" "layout first_frame")" window)" = "$expected" ]
        [ $failures -eq "$before" ] || dump "dpi$dpi"
    done
}

scenario_title_bar() {
    install_host
    local dark="DwmSetWindowAttribute window=1 attribute=20 value=1 size=4"
    local light="DwmSetWindowAttribute window=1 attribute=20 value=0 size=4"
    local -a cases=(
        "absent||"
        "REG_SZ|0|"
        "REG_QWORD|0|"
        "REG_BINARY|00000000|"
        "REG_DWORD|0|$dark"
        "REG_DWORD|1|$light"
        "REG_DWORD|2|$light"
    )
    local entry type data expected i=0 before
    for entry in "${cases[@]}"; do
        IFS='|' read -r type data expected <<<"$entry"
        i=$((i + 1))
        set_theme "$type" "$data"
        before=$failures
        run_host "theme$i" <<'EOF'
then=close
EOF
        check "theme $type $data: exit code 0" [ "$(exit_code "theme$i")" = 0 ]
        check "theme $type $data: DWM calls" [ "$(cat "$WORK/theme$i.dwm")" = "$expected" ]
        [ $failures -eq "$before" ] || dump "theme$i"
    done
    set_theme absent
}

expect_failed_start() {  # expect_failed_start NAME: no frame, never shown, text, exit code 1
    local log="$WORK/$1.log"
    check "$1: exit code 1" [ "$(exit_code "$1")" = 1 ]
    # The C runtime ends the line with CR LF.
    check "$1: the text on standard error, and nothing else" \
        [ "$(tr -d '\r' < "$WORK/$1.err")" = "Failed to create view controller." ]
    check "$1: no frame" lacks "$log" "frame n="
    check "$1: never shown" lacks "$log" "callback"
}

scenario_failures() {
    local before=$failures
    install_host
    run_host engine_fails <<'EOF'
fail=engine
EOF
    expect_failed_start engine_fails
    check "engine_fails: no controller was made" has "$WORK/engine_fails.log" "controller_create_failed no_engine"

    run_host controller_fails <<'EOF'
fail=controller
EOF
    expect_failed_start controller_fails
    check "controller_fails: the engine was ended" in_order "$WORK/controller_fails.log" \
        "controller_create_failed instructed" "engine_end"

    # The working directory holds a data\app.so, the install folder none.
    install_host without-app
    run_host no_app <<'EOF'
then=close
EOF
    expect_failed_start no_app
    local data; data="$(winpath "$INSTALL")\\data"
    check "no_app: the engine got the exe-folder path" has "$WORK/no_app.log" "app=$data\\app.so entry="
    check "no_app: refused for the missing library" has "$WORK/no_app.log" \
        "engine_create_failed missing_application_library"

    # Windows itself refuses to start a program whose DLL is missing.
    for dll in kassolto_engine.dll kassolto_url_opener.dll; do
        install_host
        rm "$INSTALL/$dll"
        run_host "without_$dll" <<'EOF'
then=close
EOF
        # STATUS_DLL_NOT_FOUND (0xC0000135), of which a Unix exit status keeps the low byte.
        check "without $dll: not started" [ "$(exit_code "without_$dll")" = 53 ]
        check "without $dll: no engine" [ ! -s "$WORK/without_$dll.log" ]
    done

    install_host
    run_host minimised --min <<'EOF'
then=close
EOF
    check "minimised: exit code 0" [ "$(exit_code minimised)" = 0 ]
    check "minimised: a minimised start shows the window normal" has "$WORK/minimised.log" \
        "callback_done visible=1 iconic=0 showcmd=1"
    [ $failures -eq "$before" ] || for n in engine_fails controller_fails no_app without_kassolto_engine.dll \
        without_kassolto_url_opener.dll minimised; do dump "$n"; done
}

case "$scenario" in
    run | consume_size | dpi | title_bar | failures) "scenario_$scenario" ;;
    *) echo "unknown scenario: $scenario" >&2; exit 2 ;;
esac

echo "$scenario: $((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
