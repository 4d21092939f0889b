#!/usr/bin/env bash
# The ceiling of an event-driven forwarder with an upstream client of its own
# (event_forwarder.cpp, not part of the product) against orvane-host-http and
# nginx (one worker) on the same loopback upstream: wrk -t2 -c16 (all cores
# busy), the sides in rounds whose order rotates (BENCH_ROUNDS, default 3),
# each side's requests/s, p99 and CPU time per request, medians and ratios to
# nginx per round. BENCH_FORWARDER_THREADS lists the forwarder's thread counts
# (default "1 2"). Run it on a quiet machine, under the heavy-work lock.
set -euo pipefail
cd "$(dirname "$0")/../../.."
BUILD_DIR=${ORVANE_BUILD_DIR:-build}
DURATION=${BENCH_DURATION:-5s}
CONNECTIONS=${BENCH_CONNECTIONS:-16}
ROUNDS=${BENCH_ROUNDS:-3}
host_bin=$BUILD_DIR/host/cmd/orvane-host-http
upstream_bin=$BUILD_DIR/bench/bench_upstream
forwarder_bin=$BUILD_DIR/bench/bench_event_forwarder
for bin in "$host_bin" "$upstream_bin" "$forwarder_bin"; do
  [ -x "$bin" ] || { echo "forwarder experiment: $bin missing; build first" >&2; exit 1; }
done
command -v wrk >/dev/null || { echo "forwarder experiment: wrk not installed (make setup)" >&2; exit 1; }

tmp=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT
# shellcheck source=bench/proxy/lib.sh
. bench/proxy/lib.sh

start upstream "$upstream_bin"; upstream=$started_url
start host "$host_bin" --listen 127.0.0.1:0; host=$started_url
set_base "$upstream"
declare -A url pid
url[host]=$host pid[host]=$started_pid
sides=(host)
start_nginx "$upstream"
if [ -n "$nginx_url" ]; then
  url[nginx]=$nginx_url pid[nginx]=$nginx_worker
  sides+=(nginx)
fi
for n in ${BENCH_FORWARDER_THREADS:-1 2}; do
  start "ev$n" "$forwarder_bin" --upstream "$upstream" --threads "$n"
  url[ev$n]=$started_url pid[ev$n]=$started_pid
  sides+=("ev$n")
done
for s in "${sides[@]}"; do
  curl -sf "${url[$s]}/api/v1/ping" >/dev/null || { echo "forwarder experiment: $s does not answer" >&2; exit 1; }
  : >"$tmp/$s.runs"
done
name() { case $1 in host) echo "orvane-host-http" ;; nginx) echo "nginx, 1 worker" ;; *) echo "event forwarder, ${1#ev} thr" ;; esac; }

echo "forwarder experiment: small JSON GET, wrk -t2 -c$CONNECTIONS -d$DURATION, $ROUNDS rounds," \
  "load average $(cut -d' ' -f1-3 /proc/loadavg)"
measure "$upstream/api/v1/ping" 2 "$CONNECTIONS"; d_p99=$p99; row "direct"
count=${#sides[@]}
for r in $(seq "$ROUNDS"); do
  for k in $(seq 0 $((count - 1))); do
    s=${sides[$(( (k + r - 1) % count ))]}
    measured_cpu "${pid[$s]}" "${url[$s]}/api/v1/ping" 2 "$CONNECTIONS"
    printf '  %-28s %10.0f req/s  p99 %7.3f ms  CPU %6.1f us/request\n' "$(name "$s") ($r)" "$rps" "$p99" "$cpu_us"
    echo "$rps $p99 $cpu_us" >>"$tmp/$s.runs"
  done
done
echo "medians of $ROUNDS rounds (load average now $(cut -d' ' -f1-3 /proc/loadavg)):"
for s in "${sides[@]}"; do
  m_rps=$(cut -d' ' -f1 "$tmp/$s.runs" | median); m_p99=$(cut -d' ' -f2 "$tmp/$s.runs" | median)
  m_cpu=$(cut -d' ' -f3 "$tmp/$s.runs" | median)
  by_round=
  if [ -n "$nginx_url" ]; then
    by_round=$(paste -d' ' "$tmp/$s.runs" "$tmp/nginx.runs" | awk '{printf "%s%.2f", (NR>1 ? " " : ""), $1/$4}')
    by_round="  of nginx by round: $by_round"
  fi
  printf '  %-28s %10.0f req/s  added p99 %7.3f ms  CPU %6.1f us/request%s\n' \
    "$(name "$s")" "$m_rps" "$(awk -v a="$m_p99" -v b="$d_p99" 'BEGIN {print a-b}')" "$m_cpu" "$by_round"
done
