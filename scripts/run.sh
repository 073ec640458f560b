#!/usr/bin/env bash
# Installs what is missing, builds, starts the simulated recorder on 127.0.0.1
# and the client.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh

BUILD=${VIDARC_BUILD:-build}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVIDARC_TESTS=OFF -DVIDARC_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j "$(nproc)"

SIM="$BUILD/bin/recorder-sim"
SIM_PID=""
if [ -x "$SIM" ]; then
  # VIDARC_SIM_ARGS: further recorder-sim options, e.g. "--product 1" for a
  # Kestra recorder streaming MPEG-4.
  # shellcheck disable=SC2086
  # It also serves the time protocol for the city clock on port 3700 and
  # points the client's time settings there while none of them is set.
  "$SIM" --port 2000 --time-port 3700 --client-time-settings ${VIDARC_SIM_ARGS:-} &
  SIM_PID=$!
  trap '[ -n "$SIM_PID" ] && kill "$SIM_PID" 2>/dev/null || true' EXIT
  sleep 0.5
fi

# Downloads: log in, open the remote search window's Backup tab, pick a day
# on the calendar and a stretch on its time range, Calculate, then Backup; the
# recorder sends at 2 MB/s (VIDARC_SIM_ARGS="--download-rate KB" changes it)
# so the progress strip can be watched and stopped. The set lands in the
# data folder's Download folder.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: running the client on a virtual X server (xvfb-run)."
  xvfb-run -a -s "-screen 0 1280x1024x24" "$BUILD/bin/vidarc"
else
  "$BUILD/bin/vidarc"
fi
