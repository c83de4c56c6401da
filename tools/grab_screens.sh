#!/usr/bin/env bash
# Pictures of both windows on a first start, on virtual screens of the usual
# sizes: docs/first_start_1366x768.png and docs/first_start_1920x1080.png.
# Each run uses a fresh copy of the installation and its own settings, as on
# a computer where the program has never run.
#
# usage: tools/grab_screens.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
for size in 1366x768 1920x1080; do
    home=$(mktemp -d)
    trap 'rm -rf "$home"' EXIT
    for f in ZIZIVUDIZ.INI ZEMK_INI.GST ZEMK__FD.IOI ZEMKDATA MTM_DATA ZemkMobil; do
        cp -r "$build/$f" "$home/"
    done
    XDG_CONFIG_HOME=$home/config QT_QPA_PLATFORM=xcb \
        xvfb-run -a -s "-screen 0 ${size}x24" \
        "$build/zizivudiz" --home "$home" "$home/ZemkMobil/demo_video.dod" \
        --grab-screen "$root/docs/first_start_$size.png"
    rm -rf "$home"
    trap - EXIT
done
