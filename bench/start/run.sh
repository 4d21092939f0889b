#!/usr/bin/env bash
# Start-up of the client window against a minimal GTK 4 + WebKitGTK 6.0 shell
# (baseline.c: one window of the same size, one web view, a tiny page from a
# custom scheme), both started the same way on a private Xvfb display:
# - "painted": the first screen frame from which the window stays at least 99%
#   identical to the frame at the end of the run (watch.c copies the screen
#   whenever the X server reports drawing);
# - idle memory: PSS summed over the program and all its children (WebKit's
#   web and network processes) at the end of the run.
# Fresh XDG folders for every start, one warm-up pair thrown away, then
# alternating pairs so the machine's noise falls on both sides alike.
# Settings: BENCH_START_PAIRS (default 6), BENCH_START_SECONDS (length of each
# run, default 12), ORVANE_BUILD_DIR (default build).
set -euo pipefail
cd "$(dirname "$0")/../.."
here=bench/start
build=${ORVANE_BUILD_DIR:-build}
client=$(realpath "$build/host/cmd/orvane-client")
pairs=${BENCH_START_PAIRS:-6}
seconds=${BENCH_START_SECONDS:-12}
out=$(mktemp -d /tmp/orvane-bench-start.XXXXXX)
trap 'rm -rf "$out"' EXIT
mkdir -p "$out/bin"
cc -O2 -o "$out/bin/watch" "$here/watch.c" $(pkg-config --cflags --libs x11 xext xdamage cairo)
cc -O2 -o "$out/bin/baseline" "$here/baseline.c" $(pkg-config --cflags --libs gtk4 webkitgtk-6.0)

one() {  # one client|baseline RUNDIR
  local cmd home
  mkdir -p "$2"
  home=$(mktemp -d "$out/home.XXXXXX")
  mkdir -p "$home/data" "$home/config" "$home/cache"
  if [ "$1" = client ]; then cmd=("$client"); else cmd=("$out/bin/baseline"); fi
  env -u ORVANE_AUTOMATION HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
    XDG_CACHE_HOME="$home/cache" "$out/bin/watch" "$2" "$seconds" -- "${cmd[@]}" >"$2/result.json"
  rm -rf "$home"
}

run_all() {
  one client "$out/warm-client"
  one baseline "$out/warm-baseline"
  for i in $(seq 1 "$pairs"); do
    one client "$out/client-$i"
    one baseline "$out/baseline-$i"
  done
}

if [ -z "${DISPLAY:-}" ] || [ -z "${BENCH_START_USE_DISPLAY:-}" ]; then
  exec 3< <(exec Xvfb -displayfd 1 -screen 0 1280x900x24 -nolisten tcp 2>/dev/null)
  xvfb=$!
  trap 'kill "$xvfb" 2>/dev/null; rm -rf "$out"' EXIT
  read -r -t 20 num <&3 || { echo "start: Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$num"
fi
echo "start: $pairs alternating pairs of $seconds s runs (client, then the minimal shell)"
run_all
python3 "$here/summarize.py" "$out"
