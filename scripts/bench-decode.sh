#!/usr/bin/env bash
# The decode benchmarks one after the other, each the client beside
# libavcodec alone on the same packets in interleaved rounds, then one
# summary line per benchmark: the median ratio of processor time per frame,
# its spread and the load average at the start and the end. Each round runs
# on one processor, both sides, and the rounds go round the processors
# (VIDARC_ROUND_CPU, bench/rounds.h).
#
# Configures and builds a Release folder of its own (build-bench, or
# VIDARC_BENCH_DIR), then runs bench_decode (the paired and the paced
# rounds), bench_live16
# (camera-like streams; VIDARC_LIVE_CAMERA=0 for the recorder's lossless
# test stream), bench_remoteplay16, bench_localplay (its playback
# benchmarks) and bench_window (the whole program in its main window, both
# draw modes, sixteen panes and one; a mode the display cannot use here is
# skipped) with their defaults. bench_window's rounds leave the program's
# threads free, as when it is run by hand (VIDARC_WINDOW_ROUND_CPU=1 puts
# each round on one processor). VIDARC_ROUNDS sets the rounds of each
# (default 5); the other variables are those at the top of each
# bench/*_bench.cpp. Each program's whole output is kept in
# BUILD/bench-logs/. JOBS sets the build's parallel jobs (default 2).
#
#   scripts/bench-decode.sh          (pinned: taskset -c 2-7 scripts/bench-decode.sh)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VIDARC_BENCH_DIR:-$root/build-bench}"
jobs="${JOBS:-2}"
logs="$build/bench-logs"
benches=(bench_decode bench_live16 bench_remoteplay16 bench_localplay bench_window)

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVIDARC_TESTS=OFF -DVIDARC_BENCH=ON >/dev/null
cmake --build "$build" -j "$jobs" --target "${benches[@]}"

mkdir -p "$logs"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
export VIDARC_LIVE_CAMERA="${VIDARC_LIVE_CAMERA:-1}"
export VIDARC_ROUND_CPU="${VIDARC_ROUND_CPU:-1}"

# The benchmarks of each program that pair the client with libavcodec.
filter_of() {
  case "$1" in
    bench_decode) echo "BM_PairedRatio|BM_PacedRatio" ;;
    bench_live16) echo "BM_Live16D1" ;;
    bench_remoteplay16) echo "BM_RemotePlay16D1" ;;
    bench_localplay) echo "BM_LocalPlay16D1" ;;
    bench_window) echo "BM_WholeProgram" ;;
  esac
}

status=0
for b in "${benches[@]}"; do
  echo "== $b ($(date -u +%H:%M:%S) UTC, load $(cut -d' ' -f1-3 /proc/loadavg))"
  # The benchmark finds recorder-sim and the decoder library beside itself.
  # The whole program places its own threads: one processor for all of
  # them would measure another program (its receive, decode and paint
  # sharing one processor's caches).
  round_cpu="$VIDARC_ROUND_CPU"
  [ "$b" = bench_window ] && round_cpu="${VIDARC_WINDOW_ROUND_CPU:-0}"
  if ! (cd "$build/bin" && VIDARC_ROUND_CPU="$round_cpu" "./$b" --benchmark_color=false --benchmark_filter="$(filter_of "$b")") 2>&1 | tee "$logs/$b.log"; then
    echo "$b failed" >&2
    status=1
  fi
done

echo
echo "== Summary (client / libavcodec per frame; load average 1 5 15 min at start -> end)"
for b in "${benches[@]}"; do
  if grep -q '^summary ' "$logs/$b.log" 2>/dev/null; then
    grep '^summary ' "$logs/$b.log"
  else
    echo "summary $b: no figures (see $logs/$b.log)"
    status=1
  fi
done
exit "$status"
