#!/usr/bin/env bash
# make run: starts the development console server on 127.0.0.1 and the client against it.
# With a display ($DISPLAY or $WAYLAND_DISPLAY) the desktop window opens; without one the console is
# served by orvane-host-http on a loopback port to open in a browser. Stopping the client (closing the
# window, or Ctrl-C) stops the dev server too.
#
# Settings (environment): ORVANE_BUILD_DIR (default build), ORVANE_DEV_PORT (default 8787),
# ORVANE_DEV_DATA (default ${XDG_DATA_HOME:-~/.local/share}/orvane-client/devserver),
# ORVANE_DEV_DEMO_PASSWORD (the demo account's password, default orvane-demo).
set -euo pipefail
cd "$(dirname "$0")/.."

build="${ORVANE_BUILD_DIR:-build}"
port="${ORVANE_DEV_PORT:-8787}"
data="${ORVANE_DEV_DATA:-${XDG_DATA_HOME:-$HOME/.local/share}/orvane-client/devserver}"
mkdir -p "$data/releases"

log_dir="$(mktemp -d "${TMPDIR:-/tmp}/orvane-run-XXXXXX")"
server_pid=""
host_pid=""
cleanup() {
  [ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null && wait "$host_pid" 2>/dev/null || true
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
  rm -rf "$log_dir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Waits for a program's {"listening":"..."} first line in its output file; prints the address.
wait_listening() {
  local file="$1" pid="$2" name="$3"
  for _ in $(seq 1 150); do
    if [ -s "$file" ] && head -n1 "$file" | grep -q '"listening"'; then
      head -n1 "$file" | sed -E 's/.*"listening":"([^"]+)".*/\1/'
      return 0
    fi
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "run: $name did not start:" >&2
      cat "$file" "$file.err" >&2 2>/dev/null || true
      return 1
    fi
    sleep 0.2
  done
  echo "run: $name did not report its address in time" >&2
  return 1
}

node_modules/.bin/tsx tools/console-devserver/src/main.ts --listen "127.0.0.1:$port" --data "$data" \
  --releases "$data/releases" >"$log_dir/server.out" 2>"$log_dir/server.out.err" &
server_pid=$!
server_url="$(wait_listening "$log_dir/server.out" "$server_pid" "the dev server")"

echo "Development console server: $server_url  (data in $data)"
echo "Enter this server address on the login page: $server_url"
sed -n '2,3p' "$log_dir/server.out"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  client="$build/host/cmd/orvane-client"
  [ -f "$client" ] || { echo "run: $client not found; run make build" >&2; exit 1; }
  echo "Starting the client window; close it to stop."
  "$client" || echo "run: the client ended with status $?" >&2
else
  host="$build/host/cmd/orvane-host-http"
  [ -f "$host" ] || { echo "run: $host not found; run make build" >&2; exit 1; }
  "$host" --listen 127.0.0.1:0 >"$log_dir/host.out" 2>"$log_dir/host.out.err" &
  host_pid=$!
  console_url="$(wait_listening "$log_dir/host.out" "$host_pid" "orvane-host-http")"
  echo "No display: open the console in a browser at $console_url  (Ctrl-C to stop)"
  wait "$host_pid" || true
fi
