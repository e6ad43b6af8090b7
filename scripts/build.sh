#!/usr/bin/env bash
# Installs what is missing, configures and builds Qor, then prepares the catalogue data.
# Usage: scripts/build.sh [build-folder]   (default: build/ in the source tree)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
src="$(cd "$here/.." && pwd)"
build="${1:-${QOR_BUILD_DIR:-$src/build}}"

bash "$here/setup.sh"

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" -j "$(nproc)"

# The data folder sits beside the program (bin/catalog); the tool skips work already done.
if [ -x "$src/tools/build-data.sh" ]; then
  bash "$src/tools/build-data.sh" "$build/bin/catalog"
fi
