#!/usr/bin/env bash
# Runs a program on a virtual X server of its own (for the tests that need
# a real X server, such as OpenGL rendering); exits 77 (skipped) when Xvfb
# is not installed.
#
# usage: run_under_xvfb.sh PROGRAM [ARGS...]
set -euo pipefail
if ! command -v xvfb-run > /dev/null; then
    echo "xvfb-run not found: skipped" >&2
    exit 77
fi
exec xvfb-run -a -s "-screen 0 1920x1080x24" "$@"
