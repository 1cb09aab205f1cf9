#!/usr/bin/env bash
# Builds the fuzz targets with clang (address and undefined-behaviour sanitizers) in a folder of
# their own, then runs every target at once: each first replays its committed corpus
# (corpus/<target>/) and earlier finds (fixtures/<target>/), then fuzzes for FUZZ_SECONDS.
# Inputs found along the way go to the build folder, never into the committed corpus. A crash
# leaves its input in <build>/crashes/<target>/ and makes the script fail; commit it as a fixture
# that a unit test replays.
#
#   FUZZ_SECONDS  time box per target after the replay (default 20; 0 replays only)
#   FUZZ_BUILD    build folder (default build/fuzz in the source tree)
#   FUZZ_TARGETS  space-separated subset, e.g. "base64 sealed_file" (default: all)
#   FUZZ_JOBS     parallel compile jobs (default: the number of processors)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${FUZZ_BUILD:-$root/build/fuzz}
seconds=${FUZZ_SECONDS:-20}
jobs=${FUZZ_JOBS:-$(nproc)}

if [[ -n "${FUZZ_TARGETS:-}" ]]; then
  read -r -a targets <<<"$FUZZ_TARGETS"
else
  targets=()
  for src in "$here"/*_fuzz.cpp; do
    name=$(basename "$src" .cpp)
    targets+=("${name%_fuzz}")
  done
fi

mkdir -p "$build"
CC=${FUZZ_CC:-clang} CXX=${FUZZ_CXX:-clang++} \
  cmake -S "$root" -B "$build" -DTARNWICK_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$build/configure.log" 2>&1 \
  || { cat "$build/configure.log"; exit 1; }
if [[ -n "${FUZZ_TARGETS:-}" ]]; then build_targets=("${targets[@]/#/fuzz_}"); else build_targets=(fuzz_all); fi
cmake --build "$build" -j "$jobs" --target "${build_targets[@]}" >"$build/build.log" 2>&1 \
  || { tail -50 "$build/build.log"; exit 1; }

pids=()
for t in "${targets[@]}"; do
  found="$build/found/$t"
  crashes="$build/crashes/$t"
  mkdir -p "$found" "$crashes"
  args=(-timeout=10 -rss_limit_mb=2048 -max_len=65536 -artifact_prefix="$crashes/" -print_final_stats=1)
  # libFuzzer reads a time of 0 as "no limit"; here it means replaying the corpus only.
  if [[ "$seconds" -gt 0 ]]; then args+=(-max_total_time="$seconds"); else args+=(-runs=0); fi
  [[ -f "$here/$t.dict" ]] && args+=(-dict="$here/$t.dict")
  corpora=("$found" "$here/corpus/$t")
  [[ -d "$here/fixtures/$t" ]] && corpora+=("$here/fixtures/$t")
  "$build/tests/fuzz/fuzz_$t" "${args[@]}" "${corpora[@]}" >"$build/$t.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/$t.log" | grep -o '[0-9]*$' || true)
    cov=$(grep -o 'cov: [0-9]*' "$build/$t.log" | tail -1 || true)
    echo "fuzz $t: ok, ${runs:-?} runs, ${cov:-cov: ?}"
  else
    failed=1
    echo "fuzz $t: FAILED (input in $build/crashes/$t/)"
    grep -E 'ERROR|fuzz invariant|runtime error|SUMMARY' "$build/$t.log" | head -20 || true
    tail -40 "$build/$t.log"
  fi
done
exit "$failed"
