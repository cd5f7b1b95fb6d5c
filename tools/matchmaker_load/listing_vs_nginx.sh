#!/usr/bin/env bash
# The match listing beside the limit of this machine: ApacheBench asks norvo-matchmaker (store in
# memory) for its listing of 10 matches, then nginx for the very same bytes as a static file,
# both servers pinned to the same cores, 50 clients kept alive and then over fresh connections,
# and prints requests/s and the ratio. Installs apache2-utils and nginx when they are missing;
# nginx runs as this user on a loopback port from a temporary configuration. Not part of ctest.
#
#   tools/matchmaker_load/listing_vs_nginx.sh [BUILD_DIR]     default build/release
#   CPUS=0-3 REQUESTS=500000 FRESH_REQUESTS=20000 CLIENTS=50   cores the servers share, ab's load
# (fresh connections are fewer: each leaves a local port in TIME_WAIT)
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build/release}"
cpus="${CPUS:-0-3}"
requests="${REQUESTS:-500000}"
fresh_requests="${FRESH_REQUESTS:-20000}"
clients="${CLIENTS:-50}"
mm_port="${MM_PORT:-18931}"
nginx_port="${NGINX_PORT:-18932}"
matchmaker="$build/apps/norvo-matchmaker/norvo-matchmaker"

need=()
command -v ab >/dev/null || need+=(apache2-utils)
command -v nginx >/dev/null || [ -x /usr/sbin/nginx ] || need+=(nginx)
if [ ${#need[@]} -gt 0 ]; then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${need[@]}" >/dev/null
fi
nginx_bin="$(command -v nginx || echo /usr/sbin/nginx)"
[ -x "$matchmaker" ] || { echo "no $matchmaker: cmake --preset release && cmake --build --preset release" >&2; exit 1; }

cores="$(taskset -c "$cpus" nproc)"
work="$(mktemp -d)"
chmod 755 "$work"  # nginx started as root serves as an unprivileged user
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# ab's clients all come from 127.0.0.1: the cap on one address's connections is lifted, or closing
# connections not yet reaped would count against the fresh ones.
taskset -c "$cpus" "$matchmaker" --listen "127.0.0.1:$mm_port" --io-threads "$cores" --workers "$cores" \
  --connections-per-address 100000 >"$work/matchmaker.out" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do grep -q listening "$work/matchmaker.out" 2>/dev/null && break; sleep 0.05; done
for i in $(seq 1 10); do
  curl -s -o /dev/null -X POST -d "{\"name\":\"load $i\",\"size\":8,\"port\":7777}" "http://127.0.0.1:$mm_port/v1/matches"
done
path="/v1/matches?size=20"
mkdir -p "$work/www/v1"
curl -s "http://127.0.0.1:$mm_port$path" >"$work/www/v1/matches"

cat >"$work/nginx.conf" <<EOF
worker_processes $cores;
daemon off;
pid $work/nginx.pid;
error_log $work/nginx.err warn;
events { worker_connections 4096; }
http {
  access_log off;
  client_body_temp_path $work/tmp;
  proxy_temp_path $work/tmp;
  fastcgi_temp_path $work/tmp;
  uwsgi_temp_path $work/tmp;
  scgi_temp_path $work/tmp;
  keepalive_requests 100000000;
  server {
    listen 127.0.0.1:$nginx_port;
    root $work/www;
    default_type application/json;
  }
}
EOF
mkdir -p "$work/tmp"
taskset -c "$cpus" "$nginx_bin" -c "$work/nginx.conf" -e "$work/nginx.err" &
pids+=($!)
for _ in $(seq 1 100); do curl -sf -o /dev/null "http://127.0.0.1:$nginx_port$path" && break; sleep 0.05; done
cmp <(curl -s "http://127.0.0.1:$nginx_port$path") "$work/www/v1/matches" || { echo "nginx serves other bytes" >&2; exit 1; }

# ab runs on the cores the servers leave free.
ab_cpus="$(python3 -c "
import os, sys
used = set()
for part in '$cpus'.split(','):
    a, _, b = part.partition('-'); used.update(range(int(a), int(b or a) + 1))
free = sorted(set(os.sched_getaffinity(0)) - used)
print(','.join(map(str, free)) or '$cpus')")"

rate() {  # requests/s ab reaches for URL in N requests, with extra ab flags
  local url="$1" n="$2"; shift 2
  local out
  out="$(taskset -c "$ab_cpus" ab -q "$@" -c "$clients" -n "$n" "$url" 2>&1)" || { echo "$out" >&2; exit 1; }
  if ! grep -q '^Failed requests: *0$' <<<"$out" || grep -q '^Non-2xx' <<<"$out"; then echo "$out" >&2; exit 1; fi
  awk '/^Requests per second/ {print $4}' <<<"$out"
}

echo "listing of 10 matches, $(wc -c <"$work/www/v1/matches") bytes; servers on cores $cpus, ab on $ab_cpus;" \
  "$clients clients, $requests requests kept alive, $fresh_requests fresh"
for mode in kept-alive fresh; do
  flags=()
  n="$fresh_requests"
  if [ "$mode" = kept-alive ]; then flags=(-k); n="$requests"; fi
  mm="$(rate "http://127.0.0.1:$mm_port$path" "$n" "${flags[@]}")"
  ng="$(rate "http://127.0.0.1:$nginx_port$path" "$n" "${flags[@]}")"
  ratio="$(python3 -c "print(f'{$mm / $ng:.2f}')")"
  printf '%-10s norvo-matchmaker %9.0f/s   nginx %9.0f/s   ratio %s\n' "$mode" "$mm" "$ng" "$ratio"
done
