#!/usr/bin/env bash
# Requests/s and p99 of the listing with norvo-matchmaker-load: one instance on memory, one on
# Redis, and three on one Redis (the load tool's clients spread over them). Starts its own
# redis-server on a loopback port in a temporary folder. Prints one JSON line per setup. Not part
# of ctest.
#
# Each program gets cores of its own, so that the figures compare instances rather than programs
# taking cores from each other: Redis on REDIS_CPUS, instance i on the i-th set of INSTANCE_CPUS
# (two cores each, with as many I/O threads), the load tool on LOAD_CPUS.
#
#   tools/matchmaker_load/stores.sh [BUILD_DIR]        default build/release
#   CLIENTS=50 SECONDS_EACH=10 MODE=keepalive|fresh FLAGS="--workers 8" ...
#   REDIS_CPUS=0 INSTANCE_CPUS="1-2 3-4 5-6" LOAD_CPUS=7-14
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build/release}"
clients="${CLIENTS:-50}"
seconds="${SECONDS_EACH:-10}"
mode="${MODE:-keepalive}"
read -r -a flags <<<"${FLAGS:-}"
redis_cpus="${REDIS_CPUS:-0}"
read -r -a instance_cpus <<<"${INSTANCE_CPUS:-1-2 3-4 5-6}"
load_cpus="${LOAD_CPUS:-7-14}"
base="${BASE_PORT:-18950}"
matchmaker="$build/apps/norvo-matchmaker/norvo-matchmaker"
load="$build/tools/norvo-matchmaker-load"
for b in "$matchmaker" "$load"; do
  [ -x "$b" ] || { echo "no $b: cmake --preset release && cmake --build --preset release" >&2; exit 1; }
done

work="$(mktemp -d)"
pids=()
stop_all() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  pids=()
}
trap 'stop_all; kill "$redis_pid" 2>/dev/null || true; rm -rf "$work"' EXIT

redis_pid=
redis_port=$((base + 9))
taskset -c "$redis_cpus" redis-server --port "$redis_port" --bind 127.0.0.1 --dir "$work" --save "" --appendonly no \
  --logfile "$work/redis.log" &
redis_pid=$!
for _ in $(seq 1 100); do [ "$(redis-cli -p "$redis_port" ping 2>/dev/null)" = PONG ] && break; sleep 0.05; done

# Starts COUNT instances on STORE, lists 10 matches through the first and measures them all.
measure() {
  local label="$1" store="$2" count="$3" targets=() i port cpus
  for i in $(seq 1 "$count"); do
    port=$((base + i))
    cpus="${instance_cpus[$((i - 1))]}"
    # The last setup's line must not be read as this one's before the new instance truncates it.
    rm -f "$work/mm$i.out"
    taskset -c "$cpus" "$matchmaker" --listen "127.0.0.1:$port" --store "$store" \
      --io-threads "$(taskset -c "$cpus" nproc)" "${flags[@]}" >"$work/mm$i.out" 2>&1 &
    pids+=($!)
    for _ in $(seq 1 200); do grep -q listening "$work/mm$i.out" 2>/dev/null && break; sleep 0.05; done
    grep -q listening "$work/mm$i.out" || { echo "instance $i did not start:" >&2; cat "$work/mm$i.out" >&2; exit 1; }
    targets+=("127.0.0.1:$port")
  done
  for i in $(seq 1 10); do
    curl -s -o /dev/null -X POST -d "{\"name\":\"load $i\",\"size\":8,\"port\":7777}" "http://127.0.0.1:$((base + 1))/v1/matches"
  done
  printf '%s ' "$label"
  taskset -c "$load_cpus" "$load" --target "$(IFS=,; echo "${targets[*]}")" --clients "$clients" --seconds "$seconds" --mode "$mode"
  stop_all
  redis-cli -p "$redis_port" flushall >/dev/null
}

echo "redis on cores $redis_cpus, instances on ${instance_cpus[*]}, load tool on $load_cpus; $(uptime)"
measure "memory x1" memory 1
measure "redis x1 " "redis://127.0.0.1:$redis_port" 1
measure "redis x3 " "redis://127.0.0.1:$redis_port" 3
