#!/usr/bin/env bash
# Builds Qor if needed and starts it. Extra arguments go to the program.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
src="$(cd "$here/.." && pwd)"
build="${QOR_BUILD_DIR:-$src/build}"
bash "$here/build.sh" "$build"
exec "$build/bin/qor" "$@"
