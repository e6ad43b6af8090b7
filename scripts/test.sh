#!/usr/bin/env bash
# Builds Qor if needed and runs every test (offscreen, fixed time zone and locale).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
src="$(cd "$here/.." && pwd)"
build="${QOR_BUILD_DIR:-$src/build}"
bash "$here/build.sh" "$build"
export QT_QPA_PLATFORM=offscreen
export QOR_DATA_DIR="$build/bin/catalog"
cd "$build"
ctest --output-on-failure -j "$(nproc)" "$@"
