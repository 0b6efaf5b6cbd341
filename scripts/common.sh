# Shared by run.sh and test.sh: installs the Debian packages the build needs when they are
# missing, then configures and builds into build/.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"

# install_packages [LIST...]: the packages of scripts/packages.txt and of each further list.
install_packages() {
    local missing=()
    while read -r pkg; do
        [ -n "$pkg" ] || continue
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
    done < <(cat "$ROOT/scripts/packages.txt" "${@/#/$ROOT/scripts/}")
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        local sudo=""
        [ "$(id -u)" -eq 0 ] || sudo="sudo"
        $sudo apt-get update
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
    fi
}

# configure_and_build [target]: builds one target, or everything.
configure_and_build() {
    cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
        -DKASSOLTO_BUILD_TESTS=ON -DKASSOLTO_BUILD_BENCH=ON
    if [ $# -gt 0 ]; then
        cmake --build "$BUILD_DIR" --parallel "$(nproc)" --target "$1"
    else
        cmake --build "$BUILD_DIR" --parallel "$(nproc)"
    fi
}
