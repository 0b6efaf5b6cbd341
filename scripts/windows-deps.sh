#!/usr/bin/env bash
# Builds the Windows dependencies of the application (static Qt, SQLiteCpp with its SQLite,
# GoogleTest) from Debian's source packages with mingw-w64, into a cache folder named after
# their versions. A later run on the same machine finds the cache and returns at once.
# Prints the cache folder as its last line.
#   bash scripts/windows-deps.sh            (KASSOLTO_WIN_DEPS overrides the cache folder)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

QT_VERSION=6.4.2
QT_DEB=6.4.2+dfsg
SQLITECPP_VERSION=3.2.1
GTEST_VERSION=1.12.1
CACHE_BASE="${XDG_CACHE_HOME:-$HOME/.cache}/kassolto"
PREFIX="${KASSOLTO_WIN_DEPS:-$CACHE_BASE/win64-qt$QT_VERSION-sqlitecpp$SQLITECPP_VERSION-gtest$GTEST_VERSION}"
JOBS="${JOBS:-$(nproc)}"
TOOLCHAIN="$ROOT/host/cmake/mingw-w64-x86_64.cmake"

# A CMake package for the headers in the prefix alone.
write_nlohmann_config() {
    local dir="$1/lib/cmake/nlohmann_json" version
    version="$(dpkg-query -W -f='${Version}' nlohmann-json3-dev | sed 's/-[^-]*$//')"
    mkdir -p "$dir"
    cat > "$dir/nlohmann_jsonConfig.cmake" <<'CONFIG'
if(NOT TARGET nlohmann_json::nlohmann_json)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  get_filename_component(_nlohmann_prefix "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${_nlohmann_prefix}/include")
endif()
CONFIG
    cat > "$dir/nlohmann_jsonConfigVersion.cmake" <<CONFIG
set(PACKAGE_VERSION "$version")
if(PACKAGE_FIND_VERSION_MAJOR AND NOT PACKAGE_FIND_VERSION_MAJOR STREQUAL "${version%%.*}")
  set(PACKAGE_VERSION_COMPATIBLE FALSE)
elseif(PACKAGE_FIND_VERSION VERSION_GREATER PACKAGE_VERSION)
  set(PACKAGE_VERSION_COMPATIBLE FALSE)
else()
  set(PACKAGE_VERSION_COMPATIBLE TRUE)
endif()
CONFIG
}

if [ -f "$PREFIX/.complete" ]; then
    # A cache from before the nlohmann package was written gets it now.
    [ -f "$PREFIX/lib/cmake/nlohmann_json/nlohmann_jsonConfig.cmake" ] || write_nlohmann_config "$PREFIX"
    echo "$PREFIX"
    exit 0
fi

for tool in x86_64-w64-mingw32-g++-posix cmake ninja dpkg-source; do
    command -v "$tool" >/dev/null || { echo "windows-deps: $tool is missing (scripts/packages-test.txt)" >&2; exit 1; }
done
[ -f /usr/x86_64-w64-mingw32/lib/libz.a ] || { echo "windows-deps: libz-mingw-w64-dev is missing" >&2; exit 1; }
[ -x /usr/lib/qt6/libexec/moc ] || { echo "windows-deps: the host Qt tools (qt6-base-dev-tools) are missing" >&2; exit 1; }

WORK="$(mktemp -d "${TMPDIR:-/tmp}/kassolto-win-deps.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT
rm -rf "$PREFIX"
mkdir -p "$PREFIX"

# Source packages through a private apt set-up, so the machine's own sources stay untouched.
. /etc/os-release
mkdir -p "$WORK/apt/lists/partial" "$WORK/src"
echo "deb-src http://deb.debian.org/debian ${VERSION_CODENAME:-bookworm} main" > "$WORK/apt/sources.list"
APT_OPTS=(-o "Dir::Etc::sourcelist=$WORK/apt/sources.list" -o Dir::Etc::sourceparts=-
          -o "Dir::State::Lists=$WORK/apt/lists" -o APT::Sandbox::User=root)
apt-get "${APT_OPTS[@]}" -qq update
(cd "$WORK/src" && apt-get "${APT_OPTS[@]}" -qq source --download-only \
    "qt6-base=$QT_DEB-10" "sqlitecpp=$SQLITECPP_VERSION-1" "googletest=$GTEST_VERSION-0.2" >/dev/null) ||
(cd "$WORK/src" && apt-get "${APT_OPTS[@]}" -qq source --download-only qt6-base sqlitecpp googletest >/dev/null)
cd "$WORK/src"
tar xf qt6-base_${QT_DEB}.orig.tar.xz
tar xf sqlitecpp_${SQLITECPP_VERSION}.orig.tar.gz
tar xf googletest_${GTEST_VERSION}.orig.tar.gz
QT_SRC="$(find "$WORK/src" -maxdepth 1 -type d -name 'qtbase-*' | head -1)"
SQLITECPP_SRC="$(find "$WORK/src" -maxdepth 1 -type d -iname 'sqlitecpp-*' | head -1)"
GTEST_SRC="$(find "$WORK/src" -maxdepth 1 -type d -name 'googletest-*' | head -1)"

# Qt: static, with a static C++ runtime; the tablet feature needs a header the Debian tarball lacks.
mkdir -p "$WORK/qt-build"
(cd "$WORK/qt-build" && "$QT_SRC/configure" -prefix "$PREFIX" -release -static -static-runtime \
    -xplatform win32-g++ -device-option CROSS_COMPILE=x86_64-w64-mingw32- -qt-host-path /usr \
    -nomake examples -nomake tests -no-opengl -no-dbus -no-icu -no-feature-sql -qt-zlib \
    -qt-libpng -qt-libjpeg -qt-pcre -qt-harfbuzz -qt-freetype -no-feature-vulkan \
    -no-feature-tabletevent -- -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake > "$WORK/qt-configure.log" 2>&1) ||
    { tail -50 "$WORK/qt-configure.log" >&2; exit 1; }
cmake --build "$WORK/qt-build" --parallel "$JOBS" > "$WORK/qt-build.log" 2>&1 ||
    { grep -m 20 -B2 -A8 'error' "$WORK/qt-build.log" >&2 || tail -50 "$WORK/qt-build.log" >&2; exit 1; }
cmake --install "$WORK/qt-build" > /dev/null

# SQLiteCpp with the SQLite amalgamation it carries.
cmake -S "$SQLITECPP_SRC" -B "$WORK/sqlitecpp-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" -DSQLITECPP_INTERNAL_SQLITE=ON \
    -DSQLITECPP_RUN_CPPLINT=OFF -DSQLITECPP_RUN_CPPCHECK=OFF -DSQLITECPP_BUILD_TESTS=OFF \
    -DSQLITECPP_BUILD_EXAMPLES=OFF -DSQLITE_ENABLE_COLUMN_METADATA=ON > /dev/null
cmake --build "$WORK/sqlitecpp-build" --parallel "$JOBS" > /dev/null
cmake --install "$WORK/sqlitecpp-build" > /dev/null
# The amalgamation's header and library under the names FindSQLite3 looks for.
install -m 644 "$SQLITECPP_SRC/sqlite3/sqlite3.h" "$PREFIX/include/sqlite3.h"
[ -f "$PREFIX/lib/libsqlite3.a" ] || cp "$(find "$WORK/sqlitecpp-build" -name 'libsqlite3.a' | head -1)" "$PREFIX/lib/libsqlite3.a"

# GoogleTest for the core tests under wine.
cmake -S "$GTEST_SRC" -B "$WORK/gtest-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" -DBUILD_GMOCK=ON \
    -Dgtest_disable_pthreads=OFF > /dev/null
cmake --build "$WORK/gtest-build" --parallel "$JOBS" > /dev/null
cmake --install "$WORK/gtest-build" > /dev/null

# nlohmann-json is header-only: its headers alone, without Debian's config that adds /usr/include.
mkdir -p "$PREFIX/include/nlohmann" "$PREFIX/lib/cmake/nlohmann_json"
cp -r /usr/include/nlohmann/. "$PREFIX/include/nlohmann/"
write_nlohmann_config "$PREFIX"

touch "$PREFIX/.complete"
echo "$PREFIX"
