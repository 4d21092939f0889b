#!/usr/bin/env bash
# /api/ forwarding through orvane-host-http against direct requests to the same
# loopback upstream:
#  1. throughput and latency with 16 connections kept busy (wrk -t2 -c16),
#     against the small C++ upstream (its own work per request is next to
#     nothing, so the forwarding's cost shows in full) and nginx, a standard
#     event-driven reverse proxy, on the same upstream in the same run (nginx
#     is installed here when missing and the machine allows it), the two
#     measured in alternating pairs (BENCH_PAIRS): the goal is at least
#     nginx's throughput and no more added p99 than nginx adds;
#  1b. many connections at once (64, 256, 1,000): errors, the host's threads
#     (bounded workers) and its memory;
#  2. the latency one request gains when nothing queues (one connection);
#  3. the same with one connection to the development console server (an API
#     server in Node, closer to the real one's work per request); many busy
#     connections would mostly measure how the host's threads take CPU time
#     from the single-threaded server on the same two cores;
#  4. the host's memory while it forwards a 1 GiB download.
set -euo pipefail
ulimit -n 8192 2>/dev/null || true  # 1,000 connections on each side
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
nginx_url=
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT
# shellcheck source=bench/proxy/lib.sh
. bench/proxy/lib.sh

start upstream "$upstream_bin"; upstream=$started_url
# BENCH_HOST_ARGS: more arguments for the host (for example --forward-loops 1).
read -r -a host_args <<<"${BENCH_HOST_ARGS:-}"
start host "$host_bin" --listen 127.0.0.1:0 "${host_args[@]}"; host=$started_url; host_pid=$started_pid
set_base "$upstream"
curl -sf "$host/api/v1/ping" >/dev/null

# Threads and resident memory of the host now (Threads, VmRSS in KiB).
host_threads() { awk '/^Threads:/ {print $2}' "/proc/$host_pid/status"; }
host_rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$host_pid/status"; }
start_nginx "$upstream"

# Busy connections: the direct figure first, then the host and nginx in
# alternating pairs (BENCH_PAIRS, default 3; the order flips every pair), so
# that both sides see the same machine; the medians are compared.
PAIRS=${BENCH_PAIRS:-3}
echo "proxy: small JSON GET, wrk -t2 -c$CONNECTIONS -d$DURATION, load average $(cut -d' ' -f1 /proc/loadavg)${BENCH_HOST_ARGS:+, host $BENCH_HOST_ARGS}"
measure "$upstream/api/v1/ping" 2 "$CONNECTIONS"; d_rps=$rps d_p99=$p99; row "direct"
: >"$tmp/host.runs"; : >"$tmp/nginx.runs"
for i in $(seq "$PAIRS"); do
  sides="host nginx"; [ $((i % 2)) = 0 ] && sides="nginx host"
  for side in $sides; do
    if [ "$side" = host ]; then
      measured_cpu "$host_pid" "$host/api/v1/ping" 2 "$CONNECTIONS"; row "through the host ($i)"
      echo "$rps $p99 $cpu_us" >>"$tmp/host.runs"
    elif [ -n "$nginx_url" ]; then
      measured_cpu "$nginx_worker" "$nginx_url/api/v1/ping" 2 "$CONNECTIONS"; row "nginx, 1 worker ($i)"
      echo "$rps $p99 $cpu_us" >>"$tmp/nginx.runs"
    fi
  done
done
p_rps=$(cut -d' ' -f1 "$tmp/host.runs" | median); p_p99=$(cut -d' ' -f2 "$tmp/host.runs" | median)
printf '  %-28s %10.0f req/s  p99 %7.3f ms\n' "host, median of $PAIRS" "$p_rps" "$p_p99"
awk -v a="$p_rps" -v b="$d_rps" -v x="$p_p99" -v y="$d_p99" 'BEGIN {
  r = a/b; d = x-y
  printf "  throughput ratio %.2f (goal >= 0.80: %s), added p99 %.3f ms (goal <= 1 ms: %s)\n",
    r, (r >= 0.8 ? "met" : "NOT met"), d, (d <= 1 ? "met" : "NOT met") }'
if [ -n "$nginx_url" ]; then
  n_rps=$(cut -d' ' -f1 "$tmp/nginx.runs" | median); n_p99=$(cut -d' ' -f2 "$tmp/nginx.runs" | median)
  printf '  %-28s %10.0f req/s  p99 %7.3f ms\n' "nginx, median of $PAIRS" "$n_rps" "$n_p99"
  paste -d' ' "$tmp/host.runs" "$tmp/nginx.runs" | awk '{printf "%s%.2f", (NR>1 ? ", " : "  host / nginx by pair: "), $1/$4} END {print ""}'
  # CPU per request depends less on what else the machine runs than the
  # request rates do: the forwarding's own cost against nginx's.
  p_cpu=$(cut -d' ' -f3 "$tmp/host.runs" | median); n_cpu=$(cut -d' ' -f3 "$tmp/nginx.runs" | median)
  awk -v a="$p_cpu" -v b="$n_cpu" 'BEGIN {
    printf "  CPU per request (medians): host %.1f us, nginx %.1f us (host / nginx %.2f)\n", a, b, a/b }'
  awk -v a="$p_rps" -v n="$n_rps" -v b="$d_rps" -v x="$p_p99" -v y="$d_p99" -v z="$n_p99" 'BEGIN {
    printf "  nginx ratio to direct %.2f; the host reaches %.2f of nginx (goal >= 1.00: %s)\n",
      n/b, a/n, (a/n >= 1 ? "met" : "NOT met")
    printf "  added p99: host %.3f ms, nginx %.3f ms (goal: no more than nginx: %s)\n",
      x-y, z-y, (x-y <= z-y ? "met" : "NOT met") }'
else
  echo "  (nginx could not be installed; the reference comparison is skipped)"
fi

# Many connections at once: every request answered, a bounded number of
# threads in the host, bounded memory. wrk counts socket errors, timeouts
# (2 s) and non-2xx answers.
for c in ${BENCH_MANY:-64 256 1000}; do
  t=$(( c < 4 ? c : 4 ))
  peak_threads=$(host_threads); peak_rss=$(host_rss_kb); rss0=$peak_rss
  wrk -t"$t" -c"$c" -d"$DURATION" --timeout 2s --latency "$host/api/v1/ping" >"$tmp/many" &
  wrk_pid=$!
  while kill -0 "$wrk_pid" 2>/dev/null; do
    n=$(host_threads); [ "$n" -gt "$peak_threads" ] && peak_threads=$n
    r=$(host_rss_kb); [ "$r" -gt "$peak_rss" ] && peak_rss=$r
    sleep 0.1
  done
  wait "$wrk_pid" || true
  out=$(cat "$tmp/many")
  rps=$(awk '/^Requests\/sec:/ {print $2}' <<<"$out")
  p50=$(awk '$1=="50%" {print $2}' <<<"$out" | to_ms)
  p99=$(awk '$1=="99%" {print $2}' <<<"$out" | to_ms)
  errors=$(awk '/Socket errors:/ {gsub(/,/,""); s=$4+$6+$8+$10} /Non-2xx/ {n=$NF} END {print s+n+0}' <<<"$out")
  printf '  %-28s %10.0f req/s  p50 %7.3f ms  p99 %7.3f ms  errors %s  host threads peak %s  RSS %.1f -> %.1f MiB\n' \
    "through the host, $c conns" "$rps" "$p50" "$p99" "$errors" "$peak_threads" "$(awk -v k="$rss0" 'BEGIN{print k/1024}')" \
    "$(awk -v k="$peak_rss" 'BEGIN{print k/1024}')"
done

echo "proxy: one connection (no queueing), wrk -t1 -c1 -d$DURATION"
measure "$upstream/api/v1/ping" 1 1; s_p50=$p50 s_p99=$p99; row "direct"
measure "$host/api/v1/ping" 1 1; row "through the host"
awk -v a="$p50" -v b="$s_p50" -v x="$p99" -v y="$s_p99" 'BEGIN {
  printf "  added per request: p50 %.3f ms, p99 %.3f ms (goal <= 1 ms at p99: %s)\n", a-b, x-y, (x-y <= 1 ? "met" : "NOT met") }'
if [ -n "$nginx_url" ]; then
  measure "$nginx_url/api/v1/ping" 1 1; row "nginx, 1 worker"
  awk -v a="$p50" -v b="$s_p50" -v x="$p99" -v y="$s_p99" 'BEGIN {
    printf "  nginx adds per request: p50 %.3f ms, p99 %.3f ms\n", a-b, x-y }'
fi

if [ -x node_modules/.bin/tsx ]; then
  start devserver node_modules/.bin/tsx tools/console-devserver/src/main.ts --listen 127.0.0.1:0 \
    --data "$tmp/devserver" --fresh
  devserver=$started_url
  if [ -n "$devserver" ] && curl -sf "$devserver/api/v1/setup" >/dev/null; then
    set_base "$devserver"
    echo "proxy: development console server, GET /api/v1/setup, wrk -t1 -c1 -d$DURATION"
    measure "$devserver/api/v1/setup" 1 1; d_rps=$rps d_p50=$p50 d_p99=$p99; row "direct"
    measure "$host/api/v1/setup" 1 1; row "through the host"
    awk -v a="$rps" -v b="$d_rps" -v p="$p50" -v q="$d_p50" -v x="$p99" -v y="$d_p99" 'BEGIN {
      printf "  throughput ratio %.2f (goal >= 0.80: %s), added p50 %.3f ms, p99 %.3f ms\n",
        a/b, (a/b >= 0.8 ? "met" : "NOT met"), p-q, x-y }'
    set_base "$upstream"
  else
    echo "proxy: the development console server did not start; its comparison is skipped"
  fi
fi

# Memory while forwarding a large download (the body must stream, not pile up),
# and its speed against the same download taken directly.
direct_secs=$(curl -s -o /dev/null -w '%{time_total}' "$upstream/api/bytes/$DOWNLOAD_BYTES")
rss_before=$(host_rss_kb)
peak=$rss_before
curl -s -o /dev/null -w '%{size_download} %{time_total}\n' "$host/api/bytes/$DOWNLOAD_BYTES" >"$tmp/dl" &
dl_pid=$!
while kill -0 "$dl_pid" 2>/dev/null; do
  now=$(host_rss_kb); [ "$now" -gt "$peak" ] && peak=$now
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
