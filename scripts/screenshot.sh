#!/usr/bin/env bash
# Starts Qor under Xvfb in a fresh user folder, waits, and saves a screenshot of the screen.
# Usage: scripts/screenshot.sh [output.png] [seconds to wait] [-- program arguments]
# Environment: QOR_BUILD_DIR (build folder), QOR_SCREENSHOT_WELCOME=1 to keep the welcome
# window of a first start (by default the fresh settings turn it off so the main window shows).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
src="$(cd "$here/.." && pwd)"
build="${QOR_BUILD_DIR:-$src/build}"
out="${1:-$src/build/screenshot.png}"
wait="${2:-6}"
shift $(( $# > 2 ? 2 : $# )) || true
[ "${1:-}" = "--" ] && shift

if ! bash "$here/build.sh" "$build" >/dev/null 2>&1; then
  echo "La construction complète a échoué ; construction du seul programme qor." >&2
  cmake --build "$build" --target qor >/dev/null
fi

# A user of our own: the work folder is $XDG_DATA_HOME/Qorw, the documents under $HOME.
home="$(mktemp -d)"
mkdir -p "$home/data/Qorw" "$home/Documents"
if [ "${QOR_SCREENSHOT_WELCOME:-0}" != "1" ]; then
  printf '[qor]\r\nVersion_product=2115\r\nDisplay_welcome_window=0\r\n' > "$home/data/Qorw/qor.ini"
fi

display=":$(( 90 + RANDOM % 50 ))"
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
qor=""
trap '[ -n "$qor" ] && kill "$qor" 2>/dev/null; kill "$xvfb" 2>/dev/null; rm -rf "$home"' EXIT
sleep 1
HOME="$home" XDG_DATA_HOME="$home/data" XDG_DOCUMENTS_DIR="$home/Documents" \
  DISPLAY="$display" QT_QPA_PLATFORM=xcb "$build/bin/qor" "$@" &
qor=$!
sleep "$wait"
DISPLAY="$display" import -window root "$out"
echo "$out"
