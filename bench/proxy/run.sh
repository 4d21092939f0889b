#!/usr/bin/env bash
# /api/ forwarding through orvane-host-http against a direct baseline on the
# same loopback upstream (requests/s, p50/p99 latency), and the host's memory
# growth while forwarding a 1 GiB download.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD_DIR=${ORVANE_BUILD_DIR:-build}
DURATION=${BENCH_DURATION:-10s}
CONNECTIONS=${BENCH_CONNECTIONS:-16}
DOWNLOAD_BYTES=${BENCH_DOWNLOAD_BYTES:-1073741824}
host_bin=$BUILD_DIR/host/cmd/orvane-host-http
upstream_bin=$BUILD_DIR/bench/bench_upstream
for bin in "$host_bin" "$upstream_bin"; do
  [ -x "$bin" ] || { echo "proxy bench: $bin missing; build first" >&2; exit 1; }
done
command -v wrk >/dev/null || { echo "proxy bench: wrk not installed (make setup)" >&2; exit 1; }

tmp=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT

# Starts a program that prints {"listening":"URL"} first; sets $started_url, $started_pid.
start() {
  local out=$tmp/$1.out
  "${@:2}" >"$out" &
  started_pid=$!
  pids+=("$started_pid")
  for _ in $(seq 100); do
    [ -s "$out" ] && break
    sleep 0.05
  done
  started_url=$(head -n1 "$out" | sed -E 's/.*"listening":"([^"]+)".*/\1/')
}

start upstream "$upstream_bin"; upstream=$started_url
start host "$host_bin" --listen 127.0.0.1:0; host=$started_url; host_pid=$started_pid
curl -sf -X POST -H "Origin: $host" -H 'Content-Type: application/json' \
  -d "{\"method\":\"SetServerBaseURI\",\"args\":[\"$upstream\"]}" "$host/__orvane/bridge" >/dev/null
curl -sf "$host/api/v1/ping" >/dev/null

# wrk --latency prints "50%" and "99%" lines; values in us/ms/s.
to_ms() { awk '{v=$1; if (v ~ /us$/) {sub(/us$/,"",v); v/=1000} else if (v ~ /ms$/) {sub(/ms$/,"",v)} else if (v ~ /s$/) {sub(/s$/,"",v); v*=1000}; printf "%.3f", v}'; }
measure() {
  local out
  out=$(wrk -t2 -c"$CONNECTIONS" -d"$DURATION" --latency "$1")
  rps=$(awk '/^Requests\/sec:/ {print $2}' <<<"$out")
  p50=$(awk '$1=="50%" {print $2}' <<<"$out" | to_ms)
  p99=$(awk '$1=="99%" {print $2}' <<<"$out" | to_ms)
}

measure "$upstream/api/v1/ping"; d_rps=$rps d_p50=$p50 d_p99=$p99
measure "$host/api/v1/ping"; p_rps=$rps p_p50=$p50 p_p99=$p99
echo "proxy: small JSON GET, wrk -t2 -c$CONNECTIONS -d$DURATION"
printf '  direct:  %10.0f req/s  p50 %7.3f ms  p99 %7.3f ms\n' "$d_rps" "$d_p50" "$d_p99"
printf '  proxied: %10.0f req/s  p50 %7.3f ms  p99 %7.3f ms\n' "$p_rps" "$p_p50" "$p_p99"
awk -v a="$p_rps" -v b="$d_rps" -v x="$p_p99" -v y="$d_p99" 'BEGIN {
  r = a/b; d = x-y
  printf "  throughput ratio %.2f (goal >= 0.80: %s), added p99 %.3f ms (goal <= 1 ms: %s)\n",
    r, (r >= 0.8 ? "met" : "NOT met"), d, (d <= 1 ? "met" : "NOT met") }'

# Memory while forwarding a large download (the body must stream, not pile up),
# and its speed against the same download taken directly.
direct_secs=$(curl -s -o /dev/null -w '%{time_total}' "$upstream/api/bytes/$DOWNLOAD_BYTES")
rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$host_pid/status"; }
rss_before=$(rss_kb)
peak=$rss_before
curl -s -o /dev/null -w '%{size_download} %{time_total}\n' "$host/api/bytes/$DOWNLOAD_BYTES" >"$tmp/dl" &
dl_pid=$!
while kill -0 "$dl_pid" 2>/dev/null; do
  now=$(rss_kb); [ "$now" -gt "$peak" ] && peak=$now
  sleep 0.05
done
wait "$dl_pid"
read -r got secs <"$tmp/dl"
awk -v g="$got" -v s="$secs" -v ds="$direct_secs" -v b="$rss_before" -v p="$peak" -v want="$DOWNLOAD_BYTES" 'BEGIN {
  printf "proxy: %d MiB download through the host in %.2f s (%.0f MiB/s)%s; direct %.2f s (%.0f MiB/s); ratio %.2f\n",
    g/1048576, s, g/1048576/s, (g==want ? "" : " INCOMPLETE"), ds, want/1048576/ds, ds/s
  printf "  host RSS %.1f MiB before, peak %.1f MiB: growth %.1f MiB (goal <= 64 MiB: %s)\n",
    b/1024, p/1024, (p-b)/1024, ((p-b)/1024 <= 64 ? "met" : "NOT met")
  exit (g == want && (p-b)/1024 <= 64) ? 0 : 1 }'
