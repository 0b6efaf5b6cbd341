#!/usr/bin/env bash
# Builds the Windows program and packs it as dist/kassolto-<version>-windows-x64.zip: kassolto.exe,
# its engine and URL-opener DLLs, and the data folder with the application library app.so.
# Unzipped anywhere, kassolto.exe starts. The first run builds the Windows dependencies from
# Debian's sources into a cache folder (scripts/windows-deps.sh); later runs reuse it.
#   bash scripts/build-windows.sh
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$ROOT/scripts/common.sh"
source "$ROOT/scripts/windows-common.sh"
source "$ROOT/host/scripts/wine_session.sh"
source "$ROOT/host/tests/host_install.sh"
install_packages packages-test.txt

APP_BUILD="${WINDOWS_BUILD_DIR:-$ROOT/build-windows}"
HOST_BUILD="${APP_BUILD}-host"
build_windows_app "$APP_BUILD" app
configure_and_build_host "$HOST_BUILD"

version="$(sed -n 's/.*kVersion = "\([^"]*\)".*/\1/p' "$ROOT/app/models/app_identity.h")"
name="kassolto-$version-windows-x64"
stage="$(mktemp -d "${TMPDIR:-/tmp}/kassolto-dist.XXXXXX")"
trap 'rm -rf "$stage"' EXIT
install_app_into "$stage/$name" "$HOST_BUILD/bin" "$APP_BUILD/app/app.so"
x86_64-w64-mingw32-strip "$stage/$name/data/app.so" "$stage/$name"/*.dll "$stage/$name/kassolto.exe"
mkdir -p "$ROOT/dist"
rm -f "$ROOT/dist/$name.zip"
(cd "$stage" && cmake -E tar cf "$ROOT/dist/$name.zip" --format=zip "$name")
echo "$ROOT/dist/$name.zip"
