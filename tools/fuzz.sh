#!/usr/bin/env bash
# Builds every fuzz target with clang and libFuzzer (address and undefined-
# behaviour sanitizers on) in a tree of its own, then runs each from a copy of
# its seeds for AESK_FUZZ_SECONDS (default 60). A crash fails the run and
# leaves the input that caused it in the fuzz tree's artifacts/ folder.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
install_missing_packages

seconds=${AESK_FUZZ_SECONDS:-60}
fuzz_dir=${AESK_FUZZ_BUILD_DIR:-$top/build-fuzz}
jobs=${AESK_JOBS:-$(nproc 2>/dev/null || echo 2)}
if [[ ! -f "$fuzz_dir/build.ninja" ]]; then
  CC=clang CXX=clang++ cmake -S "$top" -B "$fuzz_dir" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAESK_FUZZ=ON -DAESK_TESTS=OFF -DAESK_BENCH=OFF
fi
cmake --build "$fuzz_dir" --target aesk_fuzz_targets -j "$jobs"

mkdir -p "$fuzz_dir/artifacts"
# Each fuzzer runs on one core, so up to $jobs of them run at once, each for
# its whole time; the results are printed in the list's order.
fuzz_one() {
  local program=$1 seeds=$2 name corpus log dir
  name=$(basename "$program")
  corpus=$(mktemp -d)
  local seed_dirs=()
  IFS=: read -r -a seed_dirs <<<"$seeds"
  for dir in "${seed_dirs[@]}"; do
    [[ -d "$dir" ]] && cp -r "$dir"/. "$corpus"/
  done
  log="$fuzz_dir/artifacts/$name.log"
  local status=0
  "$program" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$fuzz_dir/artifacts/$name-" "$corpus" >"$log" 2>&1 || status=$?
  rm -rf "$corpus"
  echo "$status" >"$log.status"
}
programs=()
running=0
while IFS=$'\t' read -r program seeds; do
  [[ -z "$program" ]] && continue
  if ((running >= jobs)); then
    wait -n || true
    running=$((running - 1))
  fi
  rm -f "$fuzz_dir/artifacts/$(basename "$program").log.status"
  fuzz_one "$program" "$seeds" </dev/null &
  programs+=("$program")
  running=$((running + 1))
done <"$fuzz_dir/fuzz_targets.txt"
wait
passed=0
failed=0
for program in "${programs[@]}"; do
  name=$(basename "$program")
  log="$fuzz_dir/artifacts/$name.log"
  if [[ "$(cat "$log.status" 2>/dev/null)" == 0 ]]; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
    echo "$name: $runs executions, no failure"
    passed=$((passed + 1))
  else
    echo "$name: FAILED (log $log)"
    tail -n 40 "$log"
    failed=$((failed + 1))
  fi
done
echo "fuzz: $passed passed, $failed failed"
((failed == 0))
