#!/usr/bin/env bash
# Sync under load: 200 accounts push and pull at once against two server instances on one real
# PostgreSQL (a throw-away cluster). Envelopes stored per second next to bare INSERTs of the same
# rows by psql (goal: at least half), the p99 of a pull (goal: under 200 ms, timed in a last round
# where each account syncs once a second; without pause it is mostly queueing) and each server's
# memory. Logins use the test-sized Argon2id cost, so that 200 logins do not fill the run.
# Three rounds of 5 seconds, each followed by its reference. BENCH_QUICK=1: 20 accounts, one round of
# 2 seconds, to show that it still runs to its end.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BENCH_BUILD:-build/release}
cmake --build "$build" --target tovra-account-server >/dev/null
server_exe=$build/server/tovra-account-server
source bench/lib/postgres.sh
for tool in node "$pg_bin/initdb" "$pg_bin/psql"; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run make deps" >&2; exit 1; }
done

accounts=200 rounds=3 seconds=5
if [ -n "${BENCH_QUICK:-}" ]; then accounts=20 rounds=1 seconds=2; fi

work=$(mktemp -d)
children=()  # the servers, stopped first
pg_pid=      # PostgreSQL, stopped last: it waits for the servers' connections to end
cleanup() {
  for pid in "${children[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${children[@]}"; do wait "$pid" 2>/dev/null || true; done
  # SIGINT is PostgreSQL's fast shutdown: it ends its sessions instead of waiting for them.
  if [ -n "$pg_pid" ]; then kill -INT "$pg_pid" 2>/dev/null || true; wait "$pg_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

free_port() {
  node -e 'const s = require("net").createServer().listen(0, "127.0.0.1", () => { console.log(s.address().port); s.close(); });'
}

start_postgres

# Two instances; each simulated account comes from an address of its own through X-Real-IP, and
# the request limit per address is lifted so that what is measured is the storing, not the limit.
instances=()
for name in one two; do
  : >"$work/$name.out"
  "$server_exe" --port 0 --database "$pg_url" --webapp webapp --installer "$work/none.exe" \
    --argon2-ops 1 --argon2-mem-kib 8 --proxy 127.0.0.1 --sync-requests-per-minute 1000000 \
    >"$work/$name.out" 2>>"$work/server.log" &
  pid=$!
  children+=($pid)
  for _ in $(seq 100); do grep -q '^listening on ' "$work/$name.out" && break; sleep 0.1; done
  url=$(sed -n 's/^listening on //p' "$work/$name.out")
  [ -n "$url" ] || { cat "$work/$name.out" "$work/server.log" >&2; exit 1; }
  instances+=("$url:$pid")
done

# Whatever waits on what, the run ends: a hang is a fault, never a stalled make test.
PATH="$pg_bin:$PATH" timeout 600 node bench/lib/sync-load.mjs "$rounds" "$seconds" "$accounts" "$pg_url" "${instances[@]}" \
  || { tail -20 "$work/server.log" >&2; exit 1; }
