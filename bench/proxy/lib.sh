# Helpers of the forwarding benches (sourced by run.sh and experiments/run.sh).
# The caller sets $tmp (a scratch folder) and the array pids (killed on exit).

# Starts a program that prints {"listening":"URL"} first; sets $started_url, $started_pid.
start() {
  local out=$tmp/$1.out
  "${@:2}" >"$out" &
  started_pid=$!
  pids+=("$started_pid")
  for _ in $(seq 200); do
    head -n1 "$out" 2>/dev/null | grep -q '"listening"' && break
    sleep 0.05
  done
  started_url=$(head -n1 "$out" | sed -E 's/.*"listening":"([^"]+)".*/\1/')
}

# set_base URL: points the host started as $host at the server URL.
set_base() {
  curl -sf -X POST -H "Origin: $host" -H 'Content-Type: application/json' \
    -d "{\"method\":\"SetServerBaseURI\",\"args\":[\"$1\"]}" "$host/__orvane/bridge" >/dev/null
}

# wrk --latency prints "50%" and "99%" lines; values in us/ms/s.
to_ms() { awk '{v=$1; if (v ~ /us$/) {sub(/us$/,"",v); v/=1000} else if (v ~ /ms$/) {sub(/ms$/,"",v)} else if (v ~ /s$/) {sub(/s$/,"",v); v*=1000}; printf "%.3f", v}'; }
# measure URL THREADS CONNECTIONS: sets rps, p50, p99, reqs.
measure() {
  local out
  out=$(wrk -t"$2" -c"$3" -d"$DURATION" --latency "$1")
  reqs=$(awk '/ requests in / {print $1}' <<<"$out")
  rps=$(awk '/^Requests\/sec:/ {print $2}' <<<"$out")
  p50=$(awk '$1=="50%" {print $2}' <<<"$out" | to_ms)
  p99=$(awk '$1=="99%" {print $2}' <<<"$out" | to_ms)
}
row() { printf '  %-28s %10.0f req/s  p50 %7.3f ms  p99 %7.3f ms\n' "$1" "$rps" "$p50" "$p99"; }

# CPU time a process has used, user and system, in clock ticks (after the
# name in parentheses: fields 12 and 13 there are utime and stime).
cpu_ticks() { { sed 's/.*) //' "/proc/$1/stat" 2>/dev/null || true; } | awk '{t = $12 + $13} END {print t + 0}'; }
ticks_per_s=$(getconf CLK_TCK)
# measured_cpu PID: measure (same arguments after PID) and set cpu_us, the
# process's CPU time per request in microseconds.
measured_cpu() {
  local pid=$1 c0 c1; shift
  c0=$(cpu_ticks "$pid"); measure "$@"; c1=$(cpu_ticks "$pid")
  cpu_us=$(awk -v c=$((c1 - c0)) -v t="$ticks_per_s" -v n="$reqs" 'BEGIN {printf "%.1f", (n > 0 ? c / t * 1e6 / n : 0)}')
}

median() { sort -g | awk '{v[NR]=$1} END {print (NR%2 ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2)}'; }

# start_nginx UPSTREAM_URL: nginx with one worker and keep-alive connections to
# the upstream, installed only for this comparison (nginx-light, when missing
# and the script runs as root). Sets nginx_url and nginx_worker, or leaves
# nginx_url empty when nginx is not there.
start_nginx() {
  nginx_url=
  local nginx_bin port
  nginx_bin=$(command -v nginx || true)
  if [ -z "$nginx_bin" ] && [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
    echo "proxy bench: installing nginx-light for the reference comparison" >&2
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq nginx-light >/dev/null 2>&1 || true
    nginx_bin=$(command -v nginx || true)
  fi
  [ -n "$nginx_bin" ] || return 0
  # A port below the system's range for outgoing connections, so that none of
  # the many connections the bench opens holds it; another one if it is taken.
  local low master attempt
  low=$(cut -f1 /proc/sys/net/ipv4/ip_local_port_range 2>/dev/null || echo 32768)
  for attempt in 1 2 3 4 5; do
    port=$(( 10000 + RANDOM % (low - 10000) ))
    mkdir -p "$tmp/nginx"
    cat >"$tmp/nginx/nginx.conf" <<CONF
worker_processes 1; daemon off; pid $tmp/nginx/pid; error_log $tmp/nginx/error.log;
events { worker_connections 1024; }
http {
  access_log off;
  upstream up { server ${1#http://}; keepalive 64; }
  server { listen 127.0.0.1:$port;
    location / { proxy_pass http://up; proxy_http_version 1.1; proxy_set_header Connection ""; } }
}
CONF
    "$nginx_bin" -c "$tmp/nginx/nginx.conf" -p "$tmp/nginx" 2>/dev/null &
    master=$!
    pids+=("$master")
    for _ in $(seq 100); do
      curl -sf "http://127.0.0.1:$port/api/v1/ping" >/dev/null 2>&1 && break
      kill -0 "$master" 2>/dev/null || break  # it could not listen there
      sleep 0.05
    done
    kill -0 "$master" 2>/dev/null && break
  done
  kill -0 "$master" 2>/dev/null || { echo "proxy bench: nginx did not start; no reference figures" >&2; return 0; }
  nginx_url="http://127.0.0.1:$port"
  nginx_worker=$(pgrep -P "$master" | head -n1 || true)
  nginx_worker=${nginx_worker:-$master}
}
