# Shared by the wine test scripts: the wine commands and the checks that the run script set up
# a private prefix and a display.
WINE64="$(command -v wine64 || true)"
[ -n "$WINE64" ] || WINE64=/usr/lib/wine/wine64
[ -x "$WINE64" ] || WINE64="$(command -v wine)"
WINESERVER="$(command -v wineserver || true)"
[ -n "$WINESERVER" ] || WINESERVER=/usr/lib/wine/wineserver
export WINELOADER="$WINE64"

if [ -z "${WINEPREFIX:-}" ] || [ -z "${DISPLAY:-}" ]; then
    echo "WINEPREFIX and DISPLAY must be set: run the tests through host/scripts/test.sh" >&2
    exit 2
fi
export WINEDEBUG="${WINEDEBUG:--all}"
export LC_ALL=C.UTF-8
