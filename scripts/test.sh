#!/usr/bin/env bash
# Installs what is missing, builds with the sanitizers and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
bash scripts/deps.sh

BUILD=${VIDARC_TEST_BUILD:-build-test}
JOBS=$(nproc)
export QT_QPA_PLATFORM=offscreen
# Cache hits across clones in other folders.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVIDARC_SANITIZE=ON -DVIDARC_BENCH=OFF
cmake --build "$BUILD" -j "$JOBS"
cd "$BUILD"
ctest --output-on-failure -j "$JOBS" --timeout 300

# Bounded runs of the fuzzers (clang, their own build folder) on copies of
# their seed corpora: the receive path for VIDARC_FUZZ_SECONDS (60), the
# search panels' models for VIDARC_SEARCH_FUZZ_SECONDS (25). A crash,
# sanitizer report, leak or time-out fails the script. VIDARC_FUZZ_SECONDS=0
# skips both.
FUZZ_SECONDS=${VIDARC_FUZZ_SECONDS:-60}
SEARCH_FUZZ_SECONDS=${VIDARC_SEARCH_FUZZ_SECONDS:-25}
FUZZ_BUILD=${VIDARC_FUZZ_BUILD:-build-fuzz}

# run_fuzz TARGET SECONDS CORPUS MAX_LEN [more libFuzzer options]
run_fuzz() {
  local target=$1 seconds=$2 corpus=$3 maxlen=$4
  shift 4
  local work
  work=$(mktemp -d)
  mkdir -p "$work/corpus" "$work/artifacts"
  cp "$corpus"/* "$work/corpus/"
  if ! "$FUZZ_BUILD/bin/$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
      -max_len="$maxlen" "$@" -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/corpus" \
      >"$work/log.txt" 2>&1; then
    tail -n 60 "$work/log.txt"
    mkdir -p "$FUZZ_BUILD/artifacts"
    cp -r "$work/artifacts/." "$FUZZ_BUILD/artifacts/"
    rm -rf "$work"
    echo "$target failed; the input that did it is in $FUZZ_BUILD/artifacts" >&2
    exit 1
  fi
  echo "$target:"
  grep -E "^(Done|stat::number_of_executed_units|stat::peak_rss_mb)" "$work/log.txt" || true
  rm -rf "$work"
}

if [ "$FUZZ_SECONDS" -gt 0 ]; then
  cd "$ROOT"
  cmake -S . -B "$FUZZ_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVIDARC_FUZZ=ON \
    -DVIDARC_TESTS=OFF -DVIDARC_BENCH=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
  cmake --build "$FUZZ_BUILD" -j "$JOBS" --target receive_fuzz search_fuzz
  run_fuzz receive_fuzz "$FUZZ_SECONDS" fuzz/corpus/receive 8192 -dict=fuzz/receive.dict
  if [ "$SEARCH_FUZZ_SECONDS" -gt 0 ]; then
    run_fuzz search_fuzz "$SEARCH_FUZZ_SECONDS" fuzz/corpus/search 16384
  fi
fi
