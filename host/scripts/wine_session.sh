# Shared by the host's scripts: configures and builds host/ with the mingw-w64 toolchain (with
# KASSOLTO_APP_BUILD_DIR, a Windows build of the application, also the tests of the shipped
# program), and runs a command in a private wine prefix on a virtual X display.

configure_and_build_host() {
    local build_dir="$1"
    cmake -S "$ROOT/host" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$ROOT/host/cmake/mingw-w64-x86_64.cmake" \
        -DKASSOLTO_APP_BUILD_DIR="${KASSOLTO_APP_BUILD_DIR:-}" >/dev/null
    cmake --build "$build_dir" --parallel "${KASSOLTO_JOBS:-$(nproc)}"
}

# run_in_wine_session COMMAND...: the prefix is new and removed afterwards; the command has
# at most 25 minutes.
run_in_wine_session() {
    export WINEPREFIX
    WINEPREFIX="$(mktemp -d "${TMPDIR:-/tmp}/kassolto-wine.XXXXXX")"
    export WINEDEBUG=-all
    # No downloads of wine's .NET and HTML engines while the prefix boots.
    export WINEDLLOVERRIDES="mscoree=;mshtml="
    export LC_ALL=C.UTF-8
    trap 'WINEPREFIX="$WINEPREFIX" wineserver -k >/dev/null 2>&1 || true; rm -rf "$WINEPREFIX"' EXIT
    # The virtual desktop of the runs is 3000x2000; the X screen holds it whole.
    timeout --kill-after=10 1500 xvfb-run -a -s "-screen 0 3200x2100x24 -nolisten tcp" "$@" </dev/null
}
