#!/usr/bin/env bash
# Start-up of the client window against a minimal GTK 4 + WebKitGTK 6.0 shell
# (baseline.c: one window of the same size, one web view, a tiny page from a
# custom scheme), both started the same way on a private Xvfb display:
# - "painted": the first screen frame from which the window stays at least 99%
#   identical to the frame at the end of the run (watch.c copies the screen
#   whenever the X server reports drawing);
# - idle memory: PSS summed over the program and all its children (WebKit's
#   web and network processes) at the end of the run.
# Four sides, started in turn in every round: the client with fresh storage
# (its login page), the shell as WebKit draws by default, the client with a
# valid stored sign-in (its signed-in frame; signed-in.mts signs in once
# against a development console server that serves the whole run, and every
# start gets a copy of that data folder), and the shell drawing on the CPU as
# the client does where GL is software only (GSK_RENDERER=cairo for GTK,
# WEBKIT_SKIA_ENABLE_CPU_RENDERING=1 for WebKit).
# Fresh XDG folders for every start, one warm-up round thrown away, then
# alternating rounds so the machine's noise falls on every side alike.
# Settings: BENCH_START_PAIRS (rounds, default 6), BENCH_START_SECONDS (length
# of each run, default 12), ORVANE_BUILD_DIR (default build), BENCH_START_KEEP
# (a folder that keeps every run's result.json and final frame, final.png).
set -euo pipefail
cd "$(dirname "$0")/../.."
here=bench/start
build=${ORVANE_BUILD_DIR:-build}
client=$(realpath "$build/host/cmd/orvane-client")
pairs=${BENCH_START_PAIRS:-6}
seconds=${BENCH_START_SECONDS:-12}
out=$(mktemp -d /tmp/orvane-bench-start.XXXXXX)
stop_all() {
  if [ -n "${BENCH_START_KEEP:-}" ]; then
    mkdir -p "$BENCH_START_KEEP" && cp -a "$out"/*-[0-9]* "$BENCH_START_KEEP/" 2>/dev/null || true
  fi
  [ -n "${server:-}" ] && kill "$server" 2>/dev/null
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$out"
}
trap stop_all EXIT

mkdir -p "$out/bin"
cc -O2 -o "$out/bin/watch" "$here/watch.c" $(pkg-config --cflags --libs x11 xext xdamage cairo)
cc -O2 -o "$out/bin/baseline" "$here/baseline.c" $(pkg-config --cflags --libs gtk4 webkitgtk-6.0)

one() {  # one client|signed|shell|shellcpu RUNDIR
  local cmd home extra=()
  mkdir -p "$2"
  home=$(mktemp -d "$out/home.XXXXXX")
  mkdir -p "$home/data" "$home/config" "$home/cache"
  case "$1" in
    client) cmd=("$client") ;;
    signed) cmd=("$client"); cp -a "$out/seed/data/." "$home/data/" ;;
    shell) cmd=("$out/bin/baseline") ;;
    shellcpu) cmd=("$out/bin/baseline"); extra=(WEBKIT_SKIA_ENABLE_CPU_RENDERING=1 GSK_RENDERER=cairo) ;;
  esac
  env -u ORVANE_AUTOMATION -u WEBKIT_SKIA_ENABLE_CPU_RENDERING -u GSK_RENDERER HOME="$home" XDG_DATA_HOME="$home/data" \
    XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" "${extra[@]}" \
    "$out/bin/watch" "$2" "$seconds" -- "${cmd[@]}" >"$2/result.json"
  rm -rf "$home"
}

SIDES=(client shell signed shellcpu)
run_all() {
  for side in "${SIDES[@]}"; do one "$side" "$out/warm-$side"; done
  for i in $(seq 1 "$pairs"); do
    for side in "${SIDES[@]}"; do one "$side" "$out/$side-$i"; done
  done
}

if [ -z "${DISPLAY:-}" ] || [ -z "${BENCH_START_USE_DISPLAY:-}" ]; then
  exec 3< <(exec Xvfb -displayfd 1 -screen 0 1280x900x24 -nolisten tcp 2>/dev/null)
  xvfb=$!
  read -r -t 20 num <&3 || { echo "start: Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$num"
fi
mkdir -p "$out/seed"
ORVANE_CLIENT="$client" node --import tsx "$here/signed-in.mts" "$out/seed" >"$out/server.out" 2>&1 &
server=$!
for _ in $(seq 1 600); do
  grep -q '^ready ' "$out/server.out" 2>/dev/null && break
  kill -0 "$server" 2>/dev/null || { cat "$out/server.out" >&2; echo "start: the signed-in data folder could not be made" >&2; exit 1; }
  sleep 0.5
done
grep -q '^ready ' "$out/server.out" || { cat "$out/server.out" >&2; echo "start: no signed-in data folder within 5 minutes" >&2; exit 1; }
echo "start: $pairs rounds of $seconds s runs (client login, minimal shell, client signed in, minimal shell on the CPU)"
run_all
python3 "$here/summarize.py" "$out"
