#!/usr/bin/env bash
# Builds Kassolto with its tests (installing what it needs) and runs every test, then
# cross-builds the Windows program (host, engine, application library, core tests) and runs its
# tests under wine.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_packages packages-test.txt
configure_and_build
cd "$BUILD_DIR"
ctest --output-on-failure --parallel "$(nproc)" --timeout 300
# The Windows build of the application: the library the shipped program loads and the core test
# programs, which run under wine with the host's tests.
source "$ROOT/scripts/windows-common.sh"
build_windows_app "${BUILD_DIR%/}-win" app kassolto_models_tests kassolto_database_tests \
    kassolto_services_tests
KASSOLTO_APP_BUILD_DIR="${BUILD_DIR%/}-win" bash "$ROOT/host/scripts/test.sh" "${BUILD_DIR%/}-host"
