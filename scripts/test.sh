#!/usr/bin/env bash
# Builds Kassolto with its tests (installing what it needs) and runs every test.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_packages
configure_and_build
cd "$BUILD_DIR"
ctest --output-on-failure --parallel "$(nproc)" --timeout 300
