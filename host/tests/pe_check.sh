#!/usr/bin/env bash
# Checks the built executable: 64-bit GUI program, no mingw runtime DLL imported, and the
# resources (version block, manifest, icon 101).
#   pe_check.sh kassolto.exe kassolto_engine.dll kassolto_url_opener.dll
set -euo pipefail
exe="$1"; shift
failures=0
checks=0
check() {
    local what="$1"; shift
    checks=$((checks + 1))
    if ! "$@"; then failures=$((failures + 1)); echo "FAILED: $what" >&2; fi
}

headers="$(x86_64-w64-mingw32-objdump -p "$exe")"
check "PE32+" grep -q "^Magic.*020b.*PE32+" <<<"$headers"
check "Windows GUI subsystem" grep -q "^Subsystem.*(Windows GUI)" <<<"$headers"
imports="$(grep "DLL Name:" <<<"$headers" | awk '{print tolower($3)}' | sort -u)"
check "imports the engine and the URL opener" bash -c \
    "grep -qx kassolto_engine.dll <<<'$imports' && grep -qx kassolto_url_opener.dll <<<'$imports'"
for module in "$exe" "$@"; do
    check "$(basename "$module"): no mingw runtime DLL" bash -c \
        "! x86_64-w64-mingw32-objdump -p '$module' | grep -iE 'DLL Name: (libstdc\\+\\+|libgcc|libwinpthread)'"
done

rc="$(x86_64-w64-mingw32-windres -i "$exe" -O rc 2>/dev/null)"
for entry in "CompanyName|Kassolto Software" "ProductName|kassolto" "FileDescription|kassolto" \
             "InternalName|kassolto" "OriginalFilename|kassolto.exe" "FileVersion|1.0.0+1" \
             "ProductVersion|1.0.0+1"; do
    key="${entry%%|*}"; want="${entry#*|}"
    check "version block $key = $want" grep -qxE " *VALUE \"$key\", \"${want//+/\\+}\"" <<<"$rc"
done
check "file version 1.0.0.1" grep -qxE " *FILEVERSION 1, 0, 0, 1" <<<"$rc"
check "product version 1.0.0.1" grep -qxE " *PRODUCTVERSION 1, 0, 0, 1" <<<"$rc"

manifest="$(awk '/^1 24 /{on=1; next} on && /^END/{on=0} on' <<<"$rc" | sed -e 's/^ *"//' -e 's/\\n"$//' -e 's/""/"/g')"
check "manifest: asInvoker without uiAccess" \
    grep -qF '<requestedExecutionLevel level="asInvoker" uiAccess="false"/>' <<<"$manifest"
check "manifest: PerMonitorV2" grep -qF '>PerMonitorV2</dpiAwareness>' <<<"$manifest"
check "manifest: one supported OS, Windows 10 and later" \
    [ "$(grep -c 'supportedOS' <<<"$manifest")" -eq 1 ]
check "manifest: the Windows 10 identifier" \
    grep -qF '<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>' <<<"$manifest"

group="$(awk '/^101 14 /{on=1; next} on && /^END/{on=0} on' <<<"$rc")"
check "icon group 101 with one image" grep -qF '0, 1, 1,' <<<"$group"
check "icon image 256 x 256, 32 bits" grep -qE '"\\000\\000\\000\\000", 1, 32,' <<<"$group"
icon_start="$(grep -A2 '^1 3 ' <<<"$rc")"
check "icon image stored as PNG" grep -q '^  0x474e5089L' <<<"$icon_start"
echo "pe_check: $((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
