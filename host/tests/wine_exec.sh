#!/usr/bin/env bash
# CTest's emulator for the host's test programs: runs one Windows program under wine.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine_common.sh"
# The recording dwmapi.dll beside a test program comes before the system one.
export WINEDLLOVERRIDES="dwmapi=n,b;mscoree=;mshtml="
exec timeout --kill-after=5 "${KASSOLTO_WINE_TIMEOUT:-80}" "$WINE64" "$@"
