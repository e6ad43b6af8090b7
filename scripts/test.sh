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
status=0
ctest --output-on-failure -j "$(nproc)" "$@" || status=$?
# A failure's output scrolls away among thousands of lines: it is repeated last, where a
# reader of the end of the log finds it (the last 200 lines of each failed test).
if [ "$status" -ne 0 ] && [ -s Testing/Temporary/LastTest.log ]; then
    echo
    echo "The output of each failed test, again:"
    python3 - Testing/Temporary/LastTest.log <<'PY'
import re, sys
blocks, block = [], []
for line in open(sys.argv[1], encoding="utf-8", errors="replace"):
    if re.match(r"^\d+/\d+ Testing: ", line) and block:
        blocks.append(block)
        block = []
    block.append(line.rstrip("\n"))
blocks.append(block)
for b in blocks:
    if any(l.startswith("Test Failed") for l in b):
        print("\n".join(b[:1] + ["..."] + b[-200:] if len(b) > 201 else b))
PY
fi
exit "$status"
