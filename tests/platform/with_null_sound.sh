#!/usr/bin/env bash
# Runs a test program with a sound server of its own that has one silent
# output and one silent input (PulseAudio's null sink and source), so that
# the sound streams are tested on real devices. Without PulseAudio the
# program runs as it is and its device tests skip.
set -u
if ! command -v pulseaudio >/dev/null 2>&1; then
  exec "$@"
fi
RUNTIME=$(mktemp -d)
chmod 700 "$RUNTIME"
export XDG_RUNTIME_DIR="$RUNTIME" PULSE_RUNTIME_PATH="$RUNTIME/pulse" HOME="$RUNTIME"
pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --disable-shm=yes \
  -L "module-native-protocol-unix" -L "module-null-sink sink_name=silent" \
  -L "module-null-source source_name=silence" >"$RUNTIME/server.log" 2>&1 &
SERVER=$!
for _ in $(seq 1 100); do
  [ -S "$RUNTIME/pulse/native" ] && break
  sleep 0.1
done
"$@"
STATUS=$?
kill "$SERVER" 2>/dev/null
wait "$SERVER" 2>/dev/null
rm -rf "$RUNTIME"
exit $STATUS
