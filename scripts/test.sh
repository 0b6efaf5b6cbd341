#!/usr/bin/env bash
# Builds Kassolto with its tests (installing what it needs) and runs every test, then
# cross-builds the Windows host and runs its tests under wine.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_packages packages-test.txt
configure_and_build
cd "$BUILD_DIR"
ctest --output-on-failure --parallel "$(nproc)" --timeout 300
bash "$ROOT/host/scripts/test.sh" "${BUILD_DIR%/}-host"
