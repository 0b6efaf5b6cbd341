# Shared by build-windows.sh and test.sh: the Windows build of the application with the static
# Qt, SQLiteCpp and GoogleTest of scripts/windows-deps.sh (built once into a cache folder).
#   build_windows_app BUILD_DIR TARGET...
build_windows_app() {
    local build_dir="$1"; shift
    local deps
    deps="$(bash "$ROOT/scripts/windows-deps.sh" | tail -1)"
    [ -f "$deps/.complete" ] || { echo "windows-deps.sh did not finish" >&2; return 1; }
    # zlib linked in statically; the nlohmann headers alone (the Debian config adds /usr/include).
    "$deps/bin/qt-cmake" -S "$ROOT" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DKASSOLTO_BUILD_TESTS=ON -DKASSOLTO_BUILD_BENCH=OFF \
        -DQT_CHAINLOAD_TOOLCHAIN_FILE="$ROOT/host/cmake/mingw-w64-x86_64.cmake" \
        "-DCMAKE_FIND_ROOT_PATH=$deps;/usr/x86_64-w64-mingw32" -DCMAKE_PREFIX_PATH="$deps" \
        -DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a \
        -DZLIB_LIBRARY_RELEASE=/usr/x86_64-w64-mingw32/lib/libz.a >/dev/null
    cmake --build "$build_dir" --parallel "${KASSOLTO_JOBS:-$(nproc)}" --target "$@"
}
