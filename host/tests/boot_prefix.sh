#!/usr/bin/env bash
# Creates the private wine prefix of a test run and sets what the runs rely on: a virtual
# desktop large enough for a 144-DPI window (without one each close waits seconds), 96 DPI,
# no theme value, and the user-interface font: wine's default family is one it does not ship
# in a usable form, so it stands for DejaVu Sans (fonts-dejavu-core), the family the Linux
# build shows.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine_common.sh"
timeout 150 "$WINE64" wineboot -i >/dev/null 2>&1 || { echo "wineboot failed" >&2; exit 1; }
reg_file="$WINEPREFIX/kassolto-test-setup.reg"
printf '%s\r\n' 'REGEDIT4' '' \
    '[HKEY_CURRENT_USER\Software\Wine\Explorer]' '"Desktop"="Default"' '' \
    '[HKEY_CURRENT_USER\Software\Wine\Explorer\Desktops]' '"Default"="3000x2000"' '' \
    '[HKEY_CURRENT_USER\Control Panel\Desktop]' '"LogPixels"=dword:00000060' '' \
    '[HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize]' '' \
    '[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes]' \
    '"MS Shell Dlg"="DejaVu Sans"' '"MS Shell Dlg 2"="DejaVu Sans"' '"Tahoma"="DejaVu Sans"' > "$reg_file"
timeout 60 "$WINE64" regedit /S "$(printf 'Z:%s' "${reg_file//\//\\}")"
# A fresh server reads the settings from disk for the runs that follow.
"$WINESERVER" -k || true
"$WINESERVER" -w || true
echo "wine prefix ready: $WINEPREFIX"
