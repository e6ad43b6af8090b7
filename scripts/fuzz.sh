#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) in
# their own build folder and runs each of them for the given time, then prints a table of
# executions and findings per target.
#
# Usage: scripts/fuzz.sh [seconds-per-target] [target-name-regex]
#   FUZZ_JOBS        targets run at the same time (default 2)
#   FUZZ_BUILD_DIR   build folder (default build-fuzz/ in the source tree)
#   FUZZ_BUILD_JOBS  compile jobs (default 4)
#   QOR_DATA_DIR     data folder whose files give small real seeds (default build/bin/catalog)
#
# Before fuzzing, every input kept in tests/fuzz/regressions/<target>/ is run once and must
# pass. Each target keeps its corpus in <build>/corpus/<target> between runs; the inputs that
# crashed, hung or ran out of memory go to <build>/findings/<target>/ and its log to
# <build>/logs/<target>.log. Exits 1 when a kept input fails again or a target has findings.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
src="$(cd "$here/.." && pwd)"
seconds="${1:-60}"
pattern="${2:-}"
build="${FUZZ_BUILD_DIR:-$src/build-fuzz}"
jobs="${FUZZ_JOBS:-2}"
data="${QOR_DATA_DIR:-$src/build/bin/catalog}"

bash "$here/setup.sh"

if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQOR_FUZZ=ON
fi
cmake --build "$build" --target qor_fuzz -j "${FUZZ_BUILD_JOBS:-4}"

# Seeds: the hand-made ones of tests/fuzz/seeds, then slices of the real data files.
seeds="$build/seeds"
rm -rf "$seeds"
mkdir -p "$seeds"
cp -r "$src/tests/fuzz/seeds/." "$seeds/"
if [ -d "$data" ]; then
  python3 "$src/tests/fuzz/make_seeds.py" "$data" "$seeds"
else
  echo "Pas de dossier de données ($data) : seules les graines écrites à la main servent."
fi

targets=()
for t in "$build"/fuzz/fuzz_*; do
  name="$(basename "$t")"
  if [ -z "$pattern" ] || [[ "$name" =~ $pattern ]]; then
    targets+=("$name")
  fi
done
if [ ${#targets[@]} -eq 0 ]; then
  echo "Aucune cible de fuzzing ne correspond à « $pattern »." >&2
  exit 2
fi

mkdir -p "$build/logs"
# The targets write each input to a file: a folder in memory keeps that cheap. A target that
# crashes leaves its folder behind, so every run gets one parent folder, removed at the end.
tmp_parent="${TMPDIR:-/tmp}"
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  tmp_parent=/dev/shm
fi
TMPDIR="$(mktemp -d "$tmp_parent/qor-fuzz-run.XXXXXX")"
export TMPDIR
trap 'rm -rf "$TMPDIR"' EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export QOR_FUZZ_DATA_DIR="$seeds/chart-data"
export QT_QPA_PLATFORM=offscreen
export LC_ALL=C.UTF-8
export TZ=Europe/Paris

run_target() {
  local name="$1"
  local corpus="$build/corpus/$name" findings="$build/findings/$name"
  mkdir -p "$corpus" "$findings"
  local inputs=("$corpus")
  [ -d "$seeds/$name" ] && inputs+=("$seeds/$name")
  # -fork=1 runs the inputs in a child and carries on after a crash, a hang (10 s on one
  # input) or an out-of-memory (2 GB), so one fault never hides the next.
  "$build/fuzz/$name" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=2048 \
    -artifact_prefix="$findings/" "${inputs[@]}" >"$build/logs/$name.log" 2>&1 || true
}

# Inputs that once failed (tests/fuzz/regressions/<target>/) must pass before fuzzing starts.
replay_failed=0
for name in "${targets[@]}"; do
  dir="$src/tests/fuzz/regressions/$name"
  [ -d "$dir" ] || continue
  for input in "$dir"/*; do
    [ -f "$input" ] || continue
    if "$build/fuzz/$name" -rss_limit_mb=2048 -malloc_limit_mb=2048 -timeout=10 "$input" >"$build/logs/replay.log" 2>&1; then
      echo "rejoué, sans faute : $name/$(basename "$input")"
    else
      echo "rejoué, EN FAUTE : $name/$(basename "$input")"
      grep -a -m 3 -E 'ERROR|runtime error|SUMMARY' "$build/logs/replay.log" | sed 's/^/    /'
      replay_failed=1
    fi
  done
done

# Findings are counted from this run on; older ones stay in the folders.
stamp="$build/logs/.run-start"
touch "$stamp"
running=0
for name in "${targets[@]}"; do
  run_target "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait || true

status=0
printf '%-36s %14s %9s %9s %9s %8s\n' "cible" "exécutions" "plantages" "blocages" "mémoire" "total"
for name in "${targets[@]}"; do
  log="$build/logs/$name.log"
  execs="$(grep -aoE '^#[0-9]+' "$log" | tail -n 1 | tr -d '#')"
  dir="$build/findings/$name"
  crashes="$(find "$dir" -maxdepth 1 -newer "$stamp" \( -name 'crash-*' -o -name 'leak-*' \) | wc -l)"
  hangs="$(find "$dir" -maxdepth 1 -newer "$stamp" -name 'timeout-*' | wc -l)"
  ooms="$(find "$dir" -maxdepth 1 -newer "$stamp" -name 'oom-*' | wc -l)"
  total=$((crashes + hangs + ooms))
  [ "$total" -gt 0 ] && status=1
  printf '%-36s %14s %9s %9s %9s %8s\n' "$name" "${execs:-0}" "$crashes" "$hangs" "$ooms" "$total"
done
echo "Journaux : $build/logs ; entrées fautives : $build/findings"
[ "$replay_failed" -eq 1 ] && status=1
exit "$status"
