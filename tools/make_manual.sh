#!/usr/bin/env bash
# The manual's pictures and the figures of its worked example, made by the
# program itself from the demonstration studies:
#  - data/handbuch/bilder/*.png (German) and data/handbuch/ENGLISCH/bilder/*.png
#    (English): both windows on a first start, the main window alone and the
#    demonstration SVZ analysis, grabbed with --grab / --grab-screen on a
#    virtual 1366 x 768 screen, each from a fresh copy of the installation;
#  - docs/english_first_start_1366x768.png and docs/english_main_window.png;
#  - the cells marked data-wert="TABLE:ROW:FIELD" of both REFA pages, from the
#    demonstration study as `zizivudiz-cli evaluate` computes it.
#
# usage: tools/make_manual.sh [BUILD_DIR]   (needs xvfb-run)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
manual=$root/data/handbuch
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# --- The worked example of the REFA pages.
mkdir -p "$work/cli"
cp "$root/data/ZemkMobil/demo_video.dod" "$work/cli/demo.dod"
"$build/zizivudiz-cli" --home "$build" evaluate "$work/cli/demo.dod" -o "$work/cli/evaluated.dod" >/dev/null
python3 - "$work/cli/evaluated.dod" "$manual/demo_refa_zemkmobil_v02.html" \
    "$manual/ENGLISCH/demo_refa_zemkmobil_v02.html" <<'PY'
import re, sys
text = open(sys.argv[1], encoding='cp1252', newline='').read().replace('\r\n', '\n')
tables, name = {}, None
for line in text.split('\n'):
    if line.startswith('[') and line.endswith(']'):
        name = line[1:-1]; tables[name] = []
    elif name is not None and line:
        tables[name].append(line.split('\t'))
def value(key):
    table, row, field = key.split(':')
    titles, rows = tables[table][0], tables[table][1:]
    return rows[int(row) - 1][titles.index(field)]
for page in sys.argv[2:]:
    html = open(page, encoding='utf-8').read()
    html = re.sub(r'(data-wert="([^"]+)">)[^<]*<',
                  lambda m: m.group(1) + value(m.group(2)) + '<', html)
    open(page, 'w', encoding='utf-8').write(html)
PY

# --- The pictures: a fresh installation in the given language per picture.
shot() { # language, study (relative to the installation), option, output file
    local home=$work/home
    rm -rf "$home" && mkdir -p "$home"
    for f in ZIZIVUDIZ.INI ZEMK_INI.GST ZEMK__FD.IOI ZEMKDATA MTM_DATA ZemkMobil Sprachen; do
        cp -r "$build/$f" "$home/"
    done
    printf '%s\r\n' "$1" >"$home/sprachedir.txt"
    XDG_CONFIG_HOME=$home/config QT_QPA_PLATFORM=xcb \
        xvfb-run -a -s "-screen 0 1366x768x24" \
        "$build/zizivudiz" --home "$home" "$home/$2" "$3" "$4"
}
for language in DEUTSCH ENGLISCH; do
    out=$manual/bilder
    [ "$language" = DEUTSCH ] || out=$manual/$language/bilder
    mkdir -p "$out"
    shot "$language" ZemkMobil/demo_video.dod --grab-screen "$out/erster_start.png"
    shot "$language" ZemkMobil/demo_video.dod --grab "$out/hauptfenster.png"
    shot "$language" ZemkMobil/demo_svz.dod --grab-screen "$out/svz_analyse.png"
done
cp "$manual/ENGLISCH/bilder/erster_start.png" "$root/docs/english_first_start_1366x768.png"
cp "$manual/ENGLISCH/bilder/hauptfenster.png" "$root/docs/english_main_window.png"
