#!/usr/bin/env bash
# Installs what is missing, builds with the sanitizers and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
bash scripts/deps.sh

JOBS=$(nproc)
export QT_QPA_PLATFORM=offscreen
# Cache hits across clones in other folders.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1

if [ "${VIDARC_TSAN:-0}" = 1 ]; then
  # ThreadSanitizer instead of the address and undefined-behaviour
  # sanitizers, in its own build folder; a reported race fails the test that
  # shows it. The fuzz run is left to the default run.
  BUILD=${VIDARC_TEST_BUILD:-build-tsan}
  SANITIZE=(-DVIDARC_SANITIZE=OFF -DVIDARC_TSAN=ON)
  export TSAN_OPTIONS=${TSAN_OPTIONS:-suppressions=$PWD/scripts/tsan.supp:second_deadlock_stack=1:print_suppressions=0}
  # Everything runs several times slower: the tests' waits (tests/timescale.h)
  # and the limit of each test program (or shard) stretch with it.
  export VIDARC_TEST_TIME_SCALE=${VIDARC_TEST_TIME_SCALE:-10}
  TEST_TIMEOUT=6000
  VIDARC_FUZZ_SECONDS=0
else
  BUILD=${VIDARC_TEST_BUILD:-build-test}
  SANITIZE=(-DVIDARC_SANITIZE=ON -DVIDARC_TSAN=OFF)
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
  TEST_TIMEOUT=900
fi

# Every include keeps to the floors of src/ (their order: src/CMakeLists.txt).
python3 scripts/check-floors.py

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug "${SANITIZE[@]}" -DVIDARC_BENCH=OFF
cmake --build "$BUILD" -j "$JOBS"

# Bounded runs of the fuzzers (clang, their own build folder), each on a copy
# of its seed corpus fuzz/corpus/NAME for the time and options that
# fuzz/targets/NAME.run gives (seconds, -max_len, further libFuzzer options).
# A crash, sanitizer report, leak or time-out fails the script; the input
# that did it is kept in build-fuzz/artifacts. VIDARC_FUZZ_SECONDS=0 skips
# them all; another number gives every target that many seconds.
#
# The fuzzers are built while the tests run: the tests mostly wait on the
# recorder, timers and sound, and the build takes the processors they leave.
FUZZ_BUILD=${VIDARC_FUZZ_BUILD:-build-fuzz}
FUZZ=1
[ "${VIDARC_FUZZ_SECONDS:-}" != "0" ] || FUZZ=0
names=()
for run in fuzz/targets/*.run; do names+=("$(basename "$run" .run)"); done
if [ "$FUZZ" = 1 ]; then
  mkdir -p "$FUZZ_BUILD"
  # A session of its own, so that a failed test run can stop it whole.
  setsid bash -c 'cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVIDARC_FUZZ=ON \
      -DVIDARC_TESTS=OFF -DVIDARC_BENCH=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ &&
    cmake --build "$1" -j "$2" --target "${@:3}"' fuzz-build "$FUZZ_BUILD" "$JOBS" "${names[@]/%/_fuzz}" \
    >"$FUZZ_BUILD/build.log" 2>&1 &
  FUZZ_BUILD_PID=$!
fi

cd "$BUILD"
# Most tests wait on the recorder, timers and sound far more than they
# compute, so twice as many run side by side as there are processors.
rm -rf test-results
if ! ctest --output-on-failure -j "$((JOBS * 2))" --timeout "$TEST_TIMEOUT" ||
   ! python3 "$ROOT/scripts/test-summary.py" test-results; then
  [ "$FUZZ" = 1 ] && kill -- -"$FUZZ_BUILD_PID" 2>/dev/null
  exit 1
fi

if [ "$FUZZ" = 1 ]; then
  cd "$ROOT"
  if ! wait "$FUZZ_BUILD_PID"; then
    tail -n 60 "$FUZZ_BUILD/build.log"
    echo "the fuzz build failed (the whole log: $FUZZ_BUILD/build.log)" >&2
    exit 1
  fi
  FUZZ_WORK=$(mktemp -d)
  trap 'rm -rf "$FUZZ_WORK"' EXIT
  # One run of a target on its own copy of the corpus; its exit code goes to
  # $work/rc, its output to $work/log.txt.
  fuzz_one() {
    local name=$1 seconds maxlen options work
    read -r seconds maxlen options <"fuzz/targets/$name.run"
    seconds=${VIDARC_FUZZ_SECONDS:-$seconds}
    work="$FUZZ_WORK/$name"
    mkdir -p "$work/corpus" "$work/artifacts"
    cp "fuzz/corpus/$name"/* "$work/corpus/"
    local rc=0
    # shellcheck disable=SC2086
    "$FUZZ_BUILD/bin/${name}_fuzz" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
        -max_len="$maxlen" $options -print_final_stats=1 -artifact_prefix="$work/artifacts/" \
        "$work/corpus" >"$work/log.txt" 2>&1 || rc=$?
    echo "$rc" >"$work/rc"
  }
  # The targets run side by side, as many at a time as there are CPUs, the
  # longest first; each keeps to its own time, so running them together
  # only shortens the wall time.
  mapfile -t order < <(for name in "${names[@]}"; do
    read -r seconds _ <"fuzz/targets/$name.run"; echo "$seconds $name"; done | sort -rn | cut -d' ' -f2)
  for name in "${order[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do wait -n || true; done
    fuzz_one "$name" &
  done
  wait
  failed=0
  for name in "${names[@]}"; do
    work="$FUZZ_WORK/$name"
    if [ "$(cat "$work/rc" 2>/dev/null || echo 1)" != 0 ]; then
      tail -n 60 "$work/log.txt"
      mkdir -p "$FUZZ_BUILD/artifacts"
      cp -r "$work/artifacts/." "$FUZZ_BUILD/artifacts/"
      echo "${name}_fuzz failed; the input that did it is in $FUZZ_BUILD/artifacts" >&2
      failed=1
      continue
    fi
    echo "${name}_fuzz:"
    grep -E "^(Done|stat::number_of_executed_units|stat::peak_rss_mb)" "$work/log.txt" || true
  done
  [ "$failed" = 0 ] || exit 1
fi
