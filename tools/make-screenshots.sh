#!/usr/bin/env bash
# Remakes the README's pictures from the suite installed into Wine, always on a private Xvfb display:
#   docs/images/settings-main-window.png   the settings program's main window
#   docs/images/sembrik-raw-mode.png       the Sembrik module window (VeltrimOptions.exe -sbk) on its Raw Mode page
# It installs the suite first (tools/install-wine.sh, which builds what is missing), then starts each window with
# tools/run-options.sh. The Raw Mode page is reached as a user reaches it: a click on its tab through the X server
# (xdotool), at the centre of the tab as the module window's control table places it. Each picture shows the window
# alone, without the files' dates.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
images="$top/docs/images"
shots="$top/build/screenshots"
mkdir -p "$images"

# The Raw Mode tab's row of the control table: kind, id, x, y, width, height.
tab=$(grep -o 'kModuleRawModeTab, [0-9]*, [0-9]*, [0-9]*, [0-9]*' "$top/converter_library/moduleWindowTables.h" || true)
read -r x y width height <<<"$(echo "${tab#*, }" | tr -d ',')"
if [ -z "${height:-}" ]; then
    echo "make-screenshots: no row of the Raw Mode tab in converter_library/moduleWindowTables.h" >&2
    exit 1
fi

bash "$top/tools/install-wine.sh" >/dev/null
# Always a private display, so that no window manager or desktop of the user's changes the pictures.
unset DISPLAY
export VELTRIM_RUN_WINDOW=1
# Without the click first, so that the script can tell that the click changed the page.
bash "$top/tools/run-options.sh" >/dev/null
convert "$shots/options.png" -strip -define png:exclude-chunks=date,time "$images/settings-main-window.png"
bash "$top/tools/run-options.sh" -sbk >/dev/null
cp "$shots/options--sbk.png" "$shots/sembrik-first-page.png"
VELTRIM_RUN_CLICK="$((x + width / 2)),$((y + height / 2))" bash "$top/tools/run-options.sh" -sbk >/dev/null
if compare -metric AE "$shots/sembrik-first-page.png" "$shots/options--sbk.png" null: 2>/dev/null; then
    echo "make-screenshots: the click on the Raw Mode tab did not change the module window" >&2
    exit 1
fi
convert "$shots/options--sbk.png" -strip -define png:exclude-chunks=date,time "$images/sembrik-raw-mode.png"
echo "Pictures: docs/images/settings-main-window.png docs/images/sembrik-raw-mode.png"
