#!/usr/bin/env bash
# The real desktop window under a private Xvfb display, driven by WebKitWebDriver.
# Uses the client from $ORVANE_BUILD_DIR (default build).
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${ORVANE_BUILD_DIR:-build}
case "$build_dir" in /*) ;; *) build_dir="$PWD/$build_dir" ;; esac
client="$build_dir/host/cmd/orvane-client"
if [ ! -x "$client" ]; then
  echo "test-window: $client is not built (make host, or set ORVANE_BUILD_DIR)" >&2
  exit 1
fi
for tool in Xvfb xwininfo xdotool /usr/bin/WebKitWebDriver; do
  command -v "$tool" >/dev/null || { echo "test-window: $tool is missing (make setup)" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number to fd 3.
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
if [ ! -s "$work/display" ]; then
  echo "test-window: Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(head -n1 "$work/display")"
export ORVANE_CLIENT="$client"

node --import tsx --test --test-concurrency=1 e2e/window/*.test.ts
