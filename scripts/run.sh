#!/usr/bin/env bash
# Builds Kassolto (installing what it needs) and starts it.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_packages
configure_and_build kassolto
exec "$BUILD_DIR/app/kassolto"
