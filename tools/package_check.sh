#!/usr/bin/env bash
# The release check of the Debian package on this machine (run as root by
# `make package-check`): installs the package with apt as a user would, runs
# the installed programs as the menu and the shell start them, checks the
# manual pages, the shell completion and the study file type, removes the
# package again (with the packages apt pulled in for it) and checks that no
# file of it is left in the system. The programs run with a home of their
# own, so no user's settings are touched.
#
# usage: tools/package_check.sh build/zizivudiz_VERSION_amd64.deb
set -euo pipefail

deb=$(realpath "$1")
[ -f "$deb" ] || { echo "package_check: no package $1" >&2; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "package_check: must run as root" >&2; exit 2; }
name=$(dpkg-deb -f "$deb" Package)
if dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q "installed"; then
    echo "package_check: $name is installed already; remove it first" >&2
    exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
ok() { echo "ok: $*"; }
# check WHAT COMMAND...: ok when the command succeeds.
check() {
    local what=$1
    shift
    if "$@"; then ok "$what"; else fail "$what"; fi
}

# The system's files, without dpkg's and apt's own records and caches.
system_files() {
    find /usr /etc /opt /var/lib /var/cache -xdev \
        \( -path /var/lib/dpkg -o -path /var/lib/apt -o -path /var/cache/apt \
           -o -path /var/cache/debconf -o -path /var/cache/man -o -path /var/cache/ldconfig \) -prune \
        -o -print 2>/dev/null | sort
}
installed_packages() {
    dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' | awk '$1 == "ii" { print $2 }' | sort
}

echo "== $deb ($(du -k "$deb" | cut -f1) KiB)"
echo "Depends: $(dpkg-deb -f "$deb" Depends)"
echo "Recommends: $(dpkg-deb -f "$deb" Recommends)"
# What apt would pull in on a machine without it: never a development package.
# shellcheck disable=SC2046 # the package names are words
apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
    --no-replaces --no-enhances $(dpkg-deb -f "$deb" Depends | sed 's/([^)]*)//g; s/[,|]/ /g') \
    2>/dev/null | grep -v '^ ' | sort -u >"$work/closure"
dev=$(grep -E -- '-dev(:|$)' "$work/closure" | tr '\n' ' ' || true)
check "the dependencies pull in at most $(wc -l <"$work/closure") packages, no development package${dev:+: $dev}" \
    [ -z "$dev" ]
system_files >"$work/files.before"
installed_packages >"$work/packages.before"

echo "== apt-get install $deb"
DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$deb" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; fail "apt-get install"; exit 1; }
installed_packages >"$work/packages.after"
system_files >"$work/files.installed"
added=$(comm -13 "$work/files.before" "$work/files.installed" | wc -l)
check "installed: $added new files and directories" grep -qx /usr/bin/zizivudiz "$work/files.installed"
pulled=$(comm -13 "$work/packages.before" "$work/packages.after" | grep -vx "$name" || true)
echo "pulled in with it: ${pulled:-nothing (all present)}"

export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
cd "$work"

# The command-line program from the PATH, on the installed demonstration study.
cli=$(command -v zizivudiz-cli || true)
check "zizivudiz-cli from the PATH is /usr/bin/zizivudiz-cli ($cli)" [ "$cli" = /usr/bin/zizivudiz-cli ]
zizivudiz-cli --help >"$work/help.out"
check "zizivudiz-cli --help" grep -q "^commands:" "$work/help.out"
demo=/usr/share/zizivudiz/ZemkMobil/demo_video.dod
if zizivudiz-cli evaluate "$demo" -o "$work/demo.dod" >"$work/evaluate.out" 2>&1 &&
    grep -q "time per unit" "$work/evaluate.out"; then
    ok "zizivudiz-cli evaluate: $(head -1 "$work/evaluate.out")"
else
    fail "zizivudiz-cli evaluate: $(cat "$work/evaluate.out")"
fi
zizivudiz-cli report "$work/demo.dod" "$work/report.pdf" || true
check "zizivudiz-cli report" [ -s "$work/report.pdf" ]

# The window program as its menu entry starts it: without a file it opens
# the demonstration study (on the offscreen platform, grabbing its window).
exec_line=$(sed -n 's/^Exec=//p' /usr/share/applications/zizivudiz.desktop)
read -r -a command <<<"${exec_line// %f/}"
if QT_QPA_PLATFORM=offscreen timeout 120 "${command[@]}" --grab "$work/window.png" >"$work/window.log" 2>&1 &&
    [ -s "$work/window.png" ]; then
    ok "menu entry \"$exec_line\" opens the demonstration study"
else
    fail "menu entry \"$exec_line\": $(cat "$work/window.log")"
fi
check "parameters in the user's ~/.config/zizivudiz" [ -f "$XDG_CONFIG_HOME/zizivudiz/ZEMKPARU.INI" ]

# Manual pages, completion, file type.
for page in zizivudiz zizivudiz-cli; do
    check "man $page" [ "$(man -w "$page" 2>/dev/null)" = "/usr/share/man/man1/$page.1.gz" ]
done
shown=$(MANWIDTH=200 man zizivudiz-cli 2>/dev/null)
for command in $(zizivudiz-cli --help | sed -n '/^commands:/,$ s/^  \([a-z]*\) .*/\1/p'); do
    grep -q "^       $command " <<<"$shown" || fail "man zizivudiz-cli does not show $command"
done
completion=$(bash --norc -c 'source /usr/share/bash-completion/completions/zizivudiz-cli
    COMP_WORDS=(zizivudiz-cli ""); COMP_CWORD=1; _zizivudiz_cli; echo "${COMPREPLY[*]}"')
check "bash completion: $completion" [ "${completion#*evaluate}" != "$completion" ]
check "the MIME database knows *.dod" grep -q "application/x-zizivudiz-study:\*\.dod" /usr/share/mime/globs2
check "appstreamcli validate" appstreamcli validate --no-net /usr/share/metainfo/*zizivudiz*.metainfo.xml

echo "== apt-get purge $name ${pulled//$'\n'/ }"
cd /
# shellcheck disable=SC2086 # the package names are words
DEBIAN_FRONTEND=noninteractive apt-get purge -y -q "$name" $pulled >"$work/remove.log" 2>&1 ||
    { cat "$work/remove.log"; fail "apt-get purge"; }
for file in $(dpkg-deb -c "$deb" | awk '{ print substr($6, 2) }'); do
    [ -d "$file" ] || [ ! -e "$file" ] || fail "$file is still there"
done
grep -q "application/x-zizivudiz-study" /usr/share/mime/globs2 && fail "*.dod is still in the MIME database"
installed_packages >"$work/packages.removed"
check "the installed packages are as before" cmp "$work/packages.before" "$work/packages.removed"
system_files >"$work/files.after"
left=$(comm -13 "$work/files.before" "$work/files.after")
gone=$(comm -23 "$work/files.before" "$work/files.after")
check "no file left behind${left:+:$'\n'$left}" [ -z "$left" ]
[ -z "$gone" ] || fail "missing after the removal:"$'\n'"$gone"

if [ "$failures" -gt 0 ]; then
    echo "== $failures check(s) failed"
    exit 1
fi
echo "== the package installs, runs and removes cleanly"
