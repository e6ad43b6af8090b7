#!/usr/bin/env bash
# Starts Qor under Xvfb, waits, and saves a screenshot of the screen.
# Usage: scripts/screenshot.sh [output.png] [seconds to wait] [-- program arguments]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
src="$(cd "$here/.." && pwd)"
build="${QOR_BUILD_DIR:-$src/build}"
out="${1:-$src/build/screenshot.png}"
wait="${2:-6}"
shift $(( $# > 2 ? 2 : $# )) || true
[ "${1:-}" = "--" ] && shift

bash "$here/build.sh" "$build" >/dev/null
display=":$(( 90 + RANDOM % 50 ))"
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$qor" 2>/dev/null || true; kill "$xvfb" 2>/dev/null || true' EXIT
sleep 1
DISPLAY="$display" QT_QPA_PLATFORM=xcb "$build/bin/qor" "$@" &
qor=$!
sleep "$wait"
DISPLAY="$display" import -window root "$out"
echo "$out"
