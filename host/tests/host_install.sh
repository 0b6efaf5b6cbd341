# Shared by the host's run scripts: lays out an install folder as users get it.
# install_host_into FOLDER BIN_DIR [UNIT_DIR]: the program, the engine stand-in, the URL opener
# and a data folder with an (empty) application library; with UNIT_DIR also the recording
# dwmapi.dll of the tests.
install_host_into() {
    local folder="$1" bin="$2" unit="${3:-}"
    mkdir -p "$folder/data/app_assets"
    cp "$bin/kassolto.exe" "$bin/standin/kassolto_engine.dll" "$bin/kassolto_url_opener.dll" "$folder/"
    [ -z "$unit" ] || cp "$unit/dwmapi.dll" "$folder/"
    : > "$folder/data/icudtl.dat"
    : > "$folder/data/app.so"
}

winpath() { local p="${1//\//\\}"; printf 'Z:%s' "$p"; }

# install_app_into FOLDER BIN_DIR APP_LIBRARY: the program as it ships, with the real engine and
# the application library.
install_app_into() {
    local folder="$1" bin="$2" app="$3"
    mkdir -p "$folder/data/app_assets"
    cp "$bin/kassolto.exe" "$bin/kassolto_engine.dll" "$bin/kassolto_url_opener.dll" "$folder/"
    cp "$app" "$folder/data/app.so"
    : > "$folder/data/icudtl.dat"
}
