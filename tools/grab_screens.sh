#!/usr/bin/env bash
# Pictures of the program as a user first meets it, on virtual screens of
# the usual sizes under a window manager that draws title bars and borders
# (openbox on Xvfb), so that the pictures show where the frames stand:
#   docs/first_start_1366x768.png, docs/first_start_1920x1080.png
# and, with --pages, the result page of the demonstration studies once
# evaluated, with its charts (docs/ergebnis_<size>.png and
# docs/svz_ergebnis_<size>.png). The pages " Optimierung " and
# " Gesamt-Optimierung " need costs typed in: the test of those pages grabs
# them (see the README).
# Each run uses a fresh copy of the installation and its own settings, as on
# a computer where the program has never run.
#
# With --english the program speaks English (docs/english_<name>).
#
# usage: tools/grab_screens.sh [--pages] [--english] [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
pages=0
english=0
while [ $# -gt 0 ]; do
    case "$1" in
    --pages) pages=1 ;;
    --english) english=1 ;;
    *) break ;;
    esac
    shift
done
prefix=
[ "$english" = 1 ] && prefix=english_
build=${1:-$root/build}
for tool in Xvfb openbox; do
    command -v "$tool" > /dev/null || { echo "grab_screens.sh: $tool is not installed" >&2; exit 1; }
done

work=$(mktemp -d)
server=
manager=
cleanup() {
    [ -n "$manager" ] && kill "$manager" 2> /dev/null || true
    [ -n "$server" ] && kill "$server" 2> /dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Starts Xvfb of size $1 on a free display and openbox on it; sets DISPLAY.
start_desktop() {
    rm -f "$work/display"
    Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3> "$work/display" 2> /dev/null &
    server=$!
    for _ in $(seq 100); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    export DISPLAY=":$(cat "$work/display")"
    openbox > /dev/null 2>&1 &
    manager=$!
    sleep 1
}

stop_desktop() {
    kill "$manager" "$server" 2> /dev/null || true
    wait "$manager" "$server" 2> /dev/null || true
    manager=
    server=
}

# One picture: a fresh installation, the study $2, the page $3 (empty for
# none) of the data window, the whole screen into $1.
grab() {
    local home=$work/home
    rm -rf "$home"
    mkdir -p "$home"
    for f in ZIZIVUDIZ.INI ZEMK_INI.GST ZEMK__FD.IOI ZEMKDATA MTM_DATA ZemkMobil Sprachen; do
        cp -r "$build/$f" "$home/"
    done
    [ "$english" = 1 ] && printf 'ENGLISCH\r\n' > "$home/sprachedir.txt"
    local page=()
    if [ -n "$3" ]; then
        page=(--page "$3")
        "$build/zizivudiz-cli" --home "$home" evaluate "$home/ZemkMobil/$2" > /dev/null
    fi
    XDG_CONFIG_HOME=$home/config QT_QPA_PLATFORM=xcb \
        "$build/zizivudiz" --home "$home" "$home/ZemkMobil/$2" "${page[@]}" --grab-screen "$1"
}

for size in 1366x768 1920x1080; do
    start_desktop "$size"
    grab "$root/docs/${prefix}first_start_$size.png" demo_video.dod ""
    if [ "$pages" = 1 ]; then
        result=Ergebnis
        [ "$english" = 1 ] && result=Result
        grab "$root/docs/${prefix}ergebnis_$size.png" demo_video.dod "$result"
        grab "$root/docs/${prefix}svz_ergebnis_$size.png" demo_svz.dod "$result"
    fi
    stop_desktop
done
