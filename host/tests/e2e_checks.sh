# The checks and settings both end-to-end scripts share; sourced after wine_common.sh.
failures=0
checks=0

check() {  # check DESCRIPTION COMMAND...
    local what="$1"; shift
    checks=$((checks + 1))
    if "$@"; then
        return 0
    fi
    failures=$((failures + 1))
    echo "FAILED: $what" >&2
}

has() { grep -qF -- "$2" "$1"; }
lacks() { ! grep -qF -- "$2" "$1"; }
in_order() {  # in_order LOG TEXT...: each text appears after the one before
    local log="$1"; shift
    local last=0 n
    for text in "$@"; do
        n="$(grep -nF -- "$text" "$log" | head -1 | cut -d: -f1)"
        [ -n "$n" ] && [ "$n" -gt "$last" ] || return 1
        last="$n"
    done
}

set_dpi() {  # set_dpi LOGPIXELS: takes effect with the next wineserver
    "$WINE64" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
    "$WINESERVER" -k || true
    "$WINESERVER" -w || true
}
