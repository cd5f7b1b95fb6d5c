#!/usr/bin/env bash
# A long real-time run of norvo-server with two scripted clients on loopback, sampling the
# resident memory (VmRSS) of all three every INTERVAL seconds, to show whether memory grows.
#
#   scripts/soak.sh [MINUTES] [BUILD_DIR] [OUT_DIR]
#
# MINUTES defaults to 20, BUILD_DIR to build/release (built with `cmake --build --preset release
# --target norvo norvo-server`), OUT_DIR to a new temporary folder. The samples go to
# OUT_DIR/rss.csv (seconds, then VmRSS of the server, client 1 and client 2, then their RssAnon,
# in KiB: RssAnon leaves out the program's own pages, which the kernel may drop and read again),
# the programs' output beside them, and a summary to standard output: each program's RSS at the
# end of the first minute and at the end, and the growth in between per minute.
set -euo pipefail
cd "$(dirname "$0")/.."
MINUTES=${1:-20}
BUILD=${2:-build/release}
OUT=${3:-$(mktemp -d /tmp/norvo-soak-XXXXXX)}
INTERVAL=${INTERVAL:-30}
PORT=${PORT:-17990}
SECONDS_TOTAL=$((MINUTES * 60))
mkdir -p "$OUT"

# Each client walks forward and back along a line and jumps now and then, for the whole run; its
# log shows its hit points ("hp", "dead") to tell whether its character played to the end.
SCRIPT="$OUT/walk.txt"
awk -v end=$((SECONDS_TOTAL + 60)) 'BEGIN {
  for (t = 0; t < end; t += 6) {
    printf "%d axis Vertical 1\n%d button Jump 1\n%.1f button Jump 0\n%d axis Vertical -1\n", t, t + 1, t + 1.1, t + 3
  }
}' > "$SCRIPT"

pids=()
stop() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap stop EXIT

"$BUILD/apps/norvo-server/norvo-server" --seconds $((SECONDS_TOTAL + 30)) --listen 127.0.0.1:$PORT \
  --prefs "$OUT/server.db" > "$OUT/server.log" 2>&1 &
pids+=($!)
sleep 2
for c in 1 2; do
  "$BUILD/apps/norvo/norvo" --headless --seconds $((SECONDS_TOTAL + 20)) --connect 127.0.0.1:$PORT \
    --input "$SCRIPT" --trace hp --prefs "$OUT/client$c.db" > "$OUT/client$c.log" 2>&1 &
  pids+=($!)
done

rss() { awk -v k="$2:" '$1 == k {print $2}' "/proc/$1/status" 2>/dev/null || echo 0; }
echo "seconds,server_kib,client1_kib,client2_kib,server_anon_kib,client1_anon_kib,client2_anon_kib" > "$OUT/rss.csv"
start=$(date +%s)
while :; do
  now=$(( $(date +%s) - start ))
  line=$now
  for kind in VmRSS RssAnon; do for p in "${pids[@]}"; do line+=",$(rss "$p" $kind)"; done; done
  echo "$line" >> "$OUT/rss.csv"
  [ "$now" -ge "$SECONDS_TOTAL" ] && break
  sleep "$INTERVAL"
done

echo "samples: $OUT/rss.csv"
awk -F, 'NR == 1 { next }
  { t[NR] = $1; for (i = 2; i <= 7; ++i) v[NR, i] = $i; last = NR }
  $1 >= 60 && !first { first = NR }
  END {
    split("server client1 client2 server-anon client1-anon client2-anon", name, " ")
    minutes = (t[last] - t[first]) / 60
    for (i = 2; i <= 7; ++i) {
      rate = minutes > 0 ? (v[last, i] - v[first, i]) / minutes : 0
      printf "%-13s %8d KiB after %ds, %8d KiB after %ds: %+.1f KiB/min\n", name[i - 1], v[first, i], t[first],
             v[last, i], t[last], rate
    }
  }' "$OUT/rss.csv"
