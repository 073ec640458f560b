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
# configuration record for VIDARC_CONFIG_FUZZ_SECONDS (25). A crash,
# sanitizer report, leak or time-out fails the script; the input that did it
# is kept in build-fuzz/artifacts. VIDARC_FUZZ_SECONDS=0 skips both.
FUZZ_SECONDS=${VIDARC_FUZZ_SECONDS:-60}
CONFIG_FUZZ_SECONDS=${VIDARC_CONFIG_FUZZ_SECONDS:-25}
if [ "$FUZZ_SECONDS" -gt 0 ]; then
  cd "$ROOT"
  FUZZ_BUILD=${VIDARC_FUZZ_BUILD:-build-fuzz}
  cmake -S . -B "$FUZZ_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVIDARC_FUZZ=ON \
    -DVIDARC_TESTS=OFF -DVIDARC_BENCH=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
  cmake --build "$FUZZ_BUILD" -j "$JOBS" --target receive_fuzz config_fuzz
  FUZZ_WORK=$(mktemp -d)
  trap 'rm -rf "$FUZZ_WORK"' EXIT

  # run_fuzz NAME SECONDS MAX_LEN [libFuzzer options...]
  run_fuzz() {
    local name=$1 seconds=$2 maxlen=$3
    shift 3
    [ "$seconds" -gt 0 ] || return 0
    mkdir -p "$FUZZ_WORK/$name/corpus" "$FUZZ_WORK/$name/artifacts"
    cp "fuzz/corpus/$name"/* "$FUZZ_WORK/$name/corpus/"
    if ! "$FUZZ_BUILD/bin/${name}_fuzz" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
        -max_len="$maxlen" "$@" -print_final_stats=1 -artifact_prefix="$FUZZ_WORK/$name/artifacts/" \
        "$FUZZ_WORK/$name/corpus" >"$FUZZ_WORK/$name/log.txt" 2>&1; then
      tail -n 60 "$FUZZ_WORK/$name/log.txt"
      mkdir -p "$FUZZ_BUILD/artifacts"
      cp -r "$FUZZ_WORK/$name/artifacts/." "$FUZZ_BUILD/artifacts/"
      echo "${name}_fuzz failed; the input that did it is in $FUZZ_BUILD/artifacts" >&2
      exit 1
    fi
    echo "${name}_fuzz:"
    grep -E "^(Done|stat::number_of_executed_units|stat::peak_rss_mb)" "$FUZZ_WORK/$name/log.txt" || true
  }
  run_fuzz receive "$FUZZ_SECONDS" 8192 -dict=fuzz/receive.dict
  run_fuzz config "$CONFIG_FUZZ_SECONDS" 70000
fi
