#!/usr/bin/env bash
# The host's benchmarks inside a wine session (see host/scripts/bench.sh).
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$HERE/wine_common.sh"
source "$HERE/host_install.sh"
BUILD="${1:?build folder}"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/kassolto-bench.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT

bash "$HERE/boot_prefix.sh" >/dev/null
install_host_into "$WORK/app" "$BUILD/bin"
export KASSOLTO_STANDIN_INSTRUCTIONS
KASSOLTO_STANDIN_INSTRUCTIONS="$(winpath "$WORK/instructions")"

run_host() {  # run_host INSTRUCTION...: one start with a fresh log
    : > "$WORK/log"
    { echo "log=$(winpath "$WORK/log")"; printf '%s\n' "$@"; } > "$WORK/instructions"
    timeout --kill-after=5 60 "$WINE64" "$WORK/app/kassolto.exe" >/dev/null 2>&1
}

median() { sort -g | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }

run_host "then=bench_sendmessage:200000" "then=close"
echo "SendMessageW to the host window against a bare window (200,000 calls):"
sed -n 's/^bench_sendmessage /  /p' "$WORK/log"

# One start of each first, so that neither side pays for the first load of wine's DLLs.
run_host "then=close"
timeout 60 "$WINE64" "$BUILD/bin/kassolto_bare_window.exe" >/dev/null 2>&1
: > "$WORK/host_ms"; : > "$WORK/bare_ms"
for _ in $(seq 10); do
    run_host "then=close"
    sed -n 's/.*callback_done .* startup_ms=\([0-9.]*\).*/\1/p' "$WORK/log" >> "$WORK/host_ms"
    timeout 60 "$WINE64" "$BUILD/bin/kassolto_bare_window.exe" 2>/dev/null | tr -d '\r' |
        sed -n 's/^startup_ms=//p' >> "$WORK/bare_ms"
done
host="$(median < "$WORK/host_ms")"
bare="$(median < "$WORK/bare_ms")"
echo "Start to first frame shown, median of 10 interleaved starts:"
awk -v h="$host" -v b="$bare" -v nh="$(wc -l < "$WORK/host_ms")" -v nb="$(wc -l < "$WORK/bare_ms")" \
    'BEGIN {printf "  kassolto.exe %.1f ms (%d starts), bare window %.1f ms (%d starts), ratio %.3f\n", h, nh, b, nb, h / b}'
