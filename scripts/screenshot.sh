#!/usr/bin/env bash
# Starts Qor under Xvfb in a fresh user folder, waits, and saves a screenshot of the screen.
# Usage: scripts/screenshot.sh [output.png] [seconds to wait] [-- program arguments]
# Environment: QOR_BUILD_DIR (build folder), QOR_SCREENSHOT_WELCOME=1 to keep the welcome
# window of a first start (by default the fresh settings turn it off so the main window shows).
# A known chart instead of the sky of the moment (Paris, the default place, on 2024-01-15 at
# 21:00 UT): QOR_SCREENSHOT_CHART=orion (field view on Orion, 60 degrees) or wholesky (the
# whole sky around the zenith, horizon view). QOR_SCREENSHOT_SETTINGS adds any settings of
# its own, "Key=Value" separated by blanks (e.g. "Stars_label_names=1 Field_x_d=30").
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
settings=()
[ "${QOR_SCREENSHOT_WELCOME:-0}" != "1" ] && settings+=(Display_welcome_window=0)
fixed_date=(Date_PC_time=0 Date_day=15 Date_month=1 Date_year=2024 Date_hours=21 Date_minutes=0 Date_seconds=0)
case "${QOR_SCREENSHOT_CHART:-}" in
  orion)
    settings+=("${fixed_date[@]}" Map_field=1 Ra_h=5 Ra_m=35 Ra_s=0 De_d=2 De_m=0 De_s=0 De_negzero=0
               Field_x_d=60 Field_x_m=0 Field_x_s=0 Field_y_d=60 Field_y_m=0 Field_y_s=0) ;;
  wholesky)
    settings+=("${fixed_date[@]}" Map_field=0 Az=3.14159265358979 Alt=1.55334303427495
               Field_x_d=180 Field_x_m=0 Field_x_s=0 Field_y_d=180 Field_y_m=0 Field_y_s=0 FullFieldVisible=1) ;;
  "") ;;
  *) echo "QOR_SCREENSHOT_CHART inconnu : $QOR_SCREENSHOT_CHART (orion, wholesky)" >&2; exit 2 ;;
esac
# shellcheck disable=SC2206
settings+=(${QOR_SCREENSHOT_SETTINGS:-})
# QOR_SCREENSHOT_ELEMENTS=file: an element database (vur.ac) for the work folder.
[ -n "${QOR_SCREENSHOT_ELEMENTS:-}" ] && cp "$QOR_SCREENSHOT_ELEMENTS" "$home/data/Qorw/vur.ac"
if [ ${#settings[@]} -gt 0 ]; then
  { printf '[qor]\r\nVersion_product=2115\r\n'; printf '%s\r\n' "${settings[@]}"; } > "$home/data/Qorw/qor.ini"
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
