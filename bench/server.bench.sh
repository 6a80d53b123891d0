#!/usr/bin/env bash
# Account server: static files of the web application next to Debian's nginx serving the same
# folder (wrk on loopback: requests per second and p99 latency); logins per second at the
# server's own Argon2id cost next to the bare hash check on every core, on SQLite and with one and
# two instances on one PostgreSQL; the login p99 while 32 clients flood registrations, next
# to the quiet p99; logins while 300 addresses flood logins and registrations; and a bystander's
# GET / while 128 addresses hold idle connections. BENCH_QUICK=1 runs each once for a second or
# so, to show that every part still runs to its end.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BENCH_BUILD:-build/release}
cmake --build "$build" --target tovra-account-server argon2_verify_rate >/dev/null
server_exe=$build/server/tovra-account-server
rate_tool=$build/bench/server/argon2_verify_rate
source bench/lib/postgres.sh
for tool in wrk nginx sqlite3 node "$pg_bin/initdb"; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run make deps" >&2; exit 1; }
done

seconds=2
rounds=3
long=5      # seconds of each login measurement
flood=8     # seconds of each flood
if [ -n "${BENCH_QUICK:-}" ]; then seconds=1 rounds=1 long=1 flood=3; fi
connections=16
paths=(/ /app.js /styles.css /assets/icon.svg)

work=$(mktemp -d)
children=()  # servers, nginx and helpers, stopped first
pg_pid=      # PostgreSQL, stopped last: it waits for the servers' connections to end
cleanup() {
  for pid in "${children[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${children[@]}"; do wait "$pid" 2>/dev/null || true; done
  # SIGINT is PostgreSQL's fast shutdown: it ends its sessions instead of waiting for them.
  if [ -n "$pg_pid" ]; then kill -INT "$pg_pid" 2>/dev/null || true; wait "$pg_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
# Starts our server with extra options in this shell (so that its id is kept for the cleanup);
# sets `started` to its address.
start_ours() {
  local out
  out=$(mktemp -p "$work")
  "$server_exe" --port 0 --webapp "$work/webapp" --installer dist/TOVRA-HOUSE-RENT-MANAGEMENT-Setup.exe "$@" \
    >"$out" 2>>"$work/server.log" &
  children+=($!)
  for _ in $(seq 100); do grep -q '^listening on ' "$out" && break; sleep 0.1; done
  grep -q '^listening on ' "$out" || { cat "$out" "$work/server.log" >&2; return 1; }
  started=$(sed -n 's/^listening on //p' "$out")
}
trap cleanup EXIT

free_port() {
  node -e 'const s = require("net").createServer().listen(0, "127.0.0.1", () => { console.log(s.address().port); s.close(); });'
}

# Both servers serve one snapshot of the web application, so edits during the run change neither.
cp -r webapp "$work/webapp"

# Ours, at its default cost and thread count.
"$server_exe" --port 0 --database "$work/accounts.sqlite3" --webapp "$work/webapp" \
  --installer dist/TOVRA-HOUSE-RENT-MANAGEMENT-Setup.exe >"$work/server.out" 2>"$work/server.log" &
children+=($!)
for _ in $(seq 100); do grep -q '^listening on ' "$work/server.out" && break; sleep 0.1; done
ours=$(sed -n 's/^listening on //p' "$work/server.out")
[ -n "$ours" ] || { cat "$work/server.out" "$work/server.log" >&2; exit 1; }

# nginx as Debian configures it for static files, limited to this folder and this run.
nginx_port=$(free_port)
mkdir -p "$work/nginx"
cat >"$work/nginx/nginx.conf" <<NGINX
$( [ "$(id -u)" -eq 0 ] && echo "user root;" )
daemon off;
worker_processes auto;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 1024; }
http {
  include /etc/nginx/mime.types;
  access_log off;
  sendfile on;
  tcp_nopush on;
  keepalive_requests 10000;
  client_body_temp_path $work/nginx/body;
  proxy_temp_path $work/nginx/proxy;
  fastcgi_temp_path $work/nginx/fastcgi;
  uwsgi_temp_path $work/nginx/uwsgi;
  scgi_temp_path $work/nginx/scgi;
  server {
    listen 127.0.0.1:$nginx_port;
    root $work/webapp;
  }
}
NGINX
nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" -e "$work/nginx/error.log" &
children+=($!)
for _ in $(seq 100); do curl -fs "http://127.0.0.1:$nginx_port/" >/dev/null 2>&1 && break; sleep 0.1; done

# Prints "requests-per-second p99-milliseconds" of one wrk run. wrk waits up to 10 s for an answer:
# by default it gives up after 2 s and sends again on a new connection, while the server still
# holds the first request, and the server counts what it then refuses as busy against the client.
measure() {
  wrk -t2 -c"$1" -d"${seconds}s" --timeout 10s --latency "${@:2}" | awk '
    function ms(text) {
      if (text ~ /us$/) return substr(text, 1, length(text) - 2) / 1000
      if (text ~ /ms$/) return substr(text, 1, length(text) - 2)
      if (text ~ /s$/) return substr(text, 1, length(text) - 1) * 1000
      return text
    }
    /Requests\/sec:/ { rps = $2 }
    $1 == "99%" { p99 = ms($2) }
    /Non-2xx or 3xx responses:/ { bad = $NF }
    /^failed_logins/ { bad += $2 }
    END { if (bad > 0) { print "wrk saw " bad " failed responses" > "/dev/stderr"; exit 1 } print rps, p99 }'
}

# wrk ends a run with requests still in the server's queue; the next run from the same address
# would be answered "busy" for them, and the server counts that against the address. Waits for them.
settle() { sleep 3; }

# Prints the better of two "requests-per-second p99" pairs.
better() { awk -v a="$1" -v b="$2" 'BEGIN { split(a, x, " "); split(b, y, " "); print (y[1] > x[1]) ? b : a }'; }

echo "static files: wrk, 2 threads, $connections connections; best of $rounds rounds of ${seconds} s, servers taking turns"
printf "  %-18s %12s %10s %12s %10s %8s\n" file "ours req/s" "p99 ms" "nginx req/s" "p99 ms" ratio
worst=999
for path in "${paths[@]}"; do
  cmp -s <(curl -fs "$ours$path") <(curl -fs "http://127.0.0.1:$nginx_port$path") \
    || { echo "ours and nginx serve different bytes for $path" >&2; exit 1; }
  nginx_best="0 0" ours_best="0 0"
  # Rounds take turns so that a busy moment on the machine hits both servers alike.
  for ((round = 0; round < rounds; round++)); do
    nginx_best=$(better "$nginx_best" "$(measure "$connections" "http://127.0.0.1:$nginx_port$path")")
    ours_best=$(better "$ours_best" "$(measure "$connections" "$ours$path")")
  done
  read -r nginx_rps nginx_p99 <<<"$nginx_best"
  read -r ours_rps ours_p99 <<<"$ours_best"
  ratio=$(awk -v a="$ours_rps" -v b="$nginx_rps" 'BEGIN { printf "%.2f", a / b }')
  worst=$(awk -v a="$ratio" -v b="$worst" 'BEGIN { print (a < b) ? a : b }')
  printf "  %-18s %12.0f %10.2f %12.0f %10.2f %7.2fx\n" "$path" "$ours_rps" "$ours_p99" "$nginx_rps" "$nginx_p99" "$ratio"
done
awk -v r="$worst" 'BEGIN { printf "%-28s %.2fx   goal >= 0.5x: %s\n", "ours / nginx (worst file):", r, (r >= 0.5 ? "met" : "NOT met") }'

# Logins: one account, the right password, as many at once as the page's users might send.
password=bench-password-4711
login='{"action":"login","phone":"01700000000","password":"'$password'","device_id":"DEV-BENCH000"}'
curl -fs -H 'Content-Type: application/json' \
  -d '{"action":"register","name":"Bench","phone":"01700000000","password":"'$password'","device_id":"DEV-BENCH000"}' \
  "$ours/api.php" | grep -q '"ok":true'
cat >"$work/login.lua" <<LUA
wrk.method = "POST"
wrk.headers["Content-Type"] = "application/json"
wrk.body = '$login'
local threads = {}
function setup(thread) table.insert(threads, thread) end
function init() failed = 0 end
function response(status, headers, body)
  if status ~= 200 or not body:find('"ok":true', 1, true) then failed = failed + 1 end
end
function done()
  local total = 0
  for _, thread in ipairs(threads) do total = total + thread:get("failed") end
  io.write("failed_logins " .. total .. "\n")
end
LUA
hash=$(sqlite3 "$work/accounts.sqlite3" "SELECT password_hash FROM accounts")
login_best="0 0" bare=0
for ((round = 0; round < rounds; round++)); do
  login_best=$(better "$login_best" "$(seconds=$long measure 4 -s "$work/login.lua" "$ours/api.php")")
  settle
  bare=$(awk -v a="$bare" -v b="$("$rate_tool" "$hash" "$password" "$long")" 'BEGIN { print (b > a) ? b : a }')
done
read -r login_rps login_p99 <<<"$login_best"
cost=$(echo "$hash" | cut -d'$' -f4)
echo "logins: Argon2id $cost (${hash:0:10}...), 4 connections; reference: the same hash checked on every core;"
echo "  best of $rounds rounds of $long s, taking turns"
printf "  %-36s %8.1f /s   p99 %.0f ms\n" "logins over HTTP (ours)" "$login_rps" "$login_p99"
printf "  %-36s %8.1f /s\n" "bare Argon2id checks (the limit)" "$bare"
awk -v a="$login_rps" -v b="$bare" 'BEGIN { printf "%-28s %.2fx   (1.0x = no cost beyond the hash)\n", "logins / bare checks:", a / b }'

start_postgres
start_ours --database "$pg_url"; pg_one=$started
start_ours --database "$pg_url"; pg_two=$started
curl -fs -H 'Content-Type: application/json' \
  -d '{"action":"register","name":"Bench","phone":"01700000000","password":"'$password'","device_id":"DEV-BENCH000"}' \
  "$pg_one/api.php" | grep -q '"ok":true'
one_best="0 0" two_best=0
for ((round = 0; round < rounds; round++)); do
  one_best=$(better "$one_best" "$(seconds=$long measure 4 -s "$work/login.lua" "$pg_one/api.php")")
  settle
  measure 2 -s "$work/login.lua" "$pg_one/api.php" >"$work/two-a" & a=$!
  measure 2 -s "$work/login.lua" "$pg_two/api.php" >"$work/two-b" & b=$!
  wait $a $b
  settle
  two=$(awk '{ sum += $1 } END { print sum }' "$work/two-a" "$work/two-b")
  two_best=$(awk -v a="$two_best" -v b="$two" 'BEGIN { print (b > a) ? b : a }')
done
echo "logins on PostgreSQL, best of $rounds rounds (the instances share this machine's cores):"
printf "  %-36s %8.1f /s\n" "one instance, 4 connections" "${one_best%% *}" "two instances, 2 connections each" "$two_best" \
  "bare Argon2id checks (the limit)" "$bare"
awk -v a="$two_best" -v b="$bare" 'BEGIN { printf "%-28s %.2fx\n", "two instances / bare checks:", a / b }'

# Logins while registrations flood: every registration a fresh number, so each costs a hash. The
# flood comes from 32 addresses (X-Real-IP through --proxy) whose limits are lifted here: what is
# measured is the share of the processor that registrations can take from logins.
start_ours --database "$work/flood.sqlite3" --registrations-per-address 1000000 --proxy 127.0.0.1 \
  --connections-per-address 1000
flooded=$started
curl -fs -H 'Content-Type: application/json' \
  -d '{"action":"register","name":"Bench","phone":"01700000000","password":"'$password'","device_id":"DEV-BENCH000"}' \
  "$flooded/api.php" | grep -q '"ok":true'
cat >"$work/flood.lua" <<'LUA'
local counter = 0
local id = 0
function setup(thread) id = id + 1; thread:set("id", id) end
function request()
  counter = counter + 1
  local phone = string.format("019%02d%06d", id, counter)
  local body = '{"action":"register","name":"Flood","phone":"' .. phone .. '","password":"flood-password","device_id":"DEV-FLOOD000"}'
  return wrk.format("POST", nil, { ["Content-Type"] = "application/json", ["X-Real-IP"] = "10.0." .. id .. "." .. (counter % 32) },
    body)
end
LUA
quiet=$(seconds=$long measure 2 -s "$work/login.lua" "$flooded/api.php")
settle
wrk -t2 -c32 -d${flood}s -s "$work/flood.lua" "$flooded/api.php" >/dev/null & flooder=$!
children+=($flooder)
sleep 1
loud=$(seconds=$long measure 2 -s "$work/login.lua" "$flooded/api.php")
wait $flooder
echo "login latency while 32 clients flood registrations (2 login connections, $long s):"
printf "  %-36s p99 %6.0f ms   %6.1f logins/s\n" "quiet" "${quiet##* }" "${quiet%% *}" "during the flood" "${loud##* }" "${loud%% *}"
awk -v a="${loud##* }" -v b="${quiet##* }" 'BEGIN { printf "%-28s %.2fx   goal: p99 under 2000 ms: %s\n", "flooded / quiet p99:", a / b, (a < 2000 ? "met" : "NOT met") }'

# Logins while 300 addresses flood wrong logins and registrations at the product's limits: the
# owner's logins (the right password, from an address of its own) next to the same quietly.
start_ours --database "$work/attack.sqlite3" --proxy 127.0.0.1 --connections-per-address 1000
attacked=$started
curl -fs -H 'Content-Type: application/json' \
  -d '{"action":"register","name":"Bench","phone":"01700000000","password":"'$password'","device_id":"DEV-BENCH000"}' \
  "$attacked/api.php" | grep -q '"ok":true'
cat >"$work/attack.lua" <<'LUA'
local counter = 0
local id = 0
function setup(thread) id = id + 1; thread:set("id", id) end
function request()
  counter = counter + 1
  local address = string.format("10.%d.%d.%d", id, math.floor(counter / 250) % 2, counter % 150 + 1)
  local phone = string.format("018%02d%06d", id, counter)
  local body
  if counter % 2 == 0 then
    body = '{"action":"login","phone":"' .. phone .. '","password":"guess-password","device_id":"DEV-GUESS000"}'
  else
    body = '{"action":"register","name":"Flood","phone":"' .. phone .. '","password":"flood-password","device_id":"DEV-FLOOD000"}'
  end
  return wrk.format("POST", nil, { ["Content-Type"] = "application/json", ["X-Real-IP"] = address }, body)
end
LUA
# The owner's logins as the owner sees them: logins answered "ok" per second, the p99 of every
# answer, and how many were refused (busy, too many attempts) rather than let in.
sed 's/failed_logins/refused_logins/' "$work/login.lua" >"$work/owner.lua"
owner_logins() {
  wrk -t2 -c2 -d"${long}s" --timeout 10s --latency -s "$work/owner.lua" "$1" | awk '
    function ms(text) {
      if (text ~ /us$/) return substr(text, 1, length(text) - 2) / 1000
      if (text ~ /ms$/) return substr(text, 1, length(text) - 2)
      if (text ~ /s$/) return substr(text, 1, length(text) - 1) * 1000
      return text
    }
    / requests in / { total = $1; took = $4 + 0 }
    $1 == "99%" { p99 = ms($2) }
    /^refused_logins/ { refused = $2 }
    END { print (total - refused) / took, p99, refused }'
}
calm=$(owner_logins "$attacked/api.php")
settle
wrk -t2 -c64 -d${flood}s -s "$work/attack.lua" "$attacked/api.php" >/dev/null & flooder=$!
children+=($flooder)
sleep 1
stormy=$(owner_logins "$attacked/api.php")
wait $flooder
echo "the owner's logins while 300 addresses flood wrong logins and registrations (2 login connections, $long s):"
read -r calm_rate calm_p99 calm_refused <<<"$calm"
read -r stormy_rate stormy_p99 stormy_refused <<<"$stormy"
printf "  %-36s p99 %6.0f ms   %6.1f logins/s   %s refused\n" "quiet" "$calm_p99" "$calm_rate" "$calm_refused" \
  "during the flood" "$stormy_p99" "$stormy_rate" "$stormy_refused"
awk -v p="$stormy_p99" -v a="$stormy_rate" -v b="$calm_rate" 'BEGIN {
  printf "%-28s %.2fx   goal: p99 under 2000 ms and at least 0.5x the quiet rate: %s\n", "flooded / quiet logins/s:",
    a / b, (p < 2000 && a / b >= 0.5 ? "met" : "NOT met") }'

# A bystander's GET / while 128 addresses hold 32 idle connections each (every slot there is).
start_ours --database "$work/held.sqlite3"
held_url=$started
held_port=${held_url##*:}
mkfifo "$work/hold-stdin"
(ulimit -n 16384; exec node bench/lib/hold-connections.mjs 127.0.0.1 "$held_port" 128 32 <"$work/hold-stdin" >"$work/hold.out") &
children+=($!)
exec {hold_fd}>"$work/hold-stdin"
for _ in $(seq 300); do grep -q '^held ' "$work/hold.out" && break; sleep 0.1; done
bystander=$(measure 2 "$held_url/")
exec {hold_fd}>&-
echo "a bystander's GET / while 128 addresses hold 32 idle connections each (2 connections, $seconds s):"
printf "  %-36s p99 %6.0f ms   %6.1f req/s   (%s)\n" "GET /" "${bystander##* }" "${bystander%% *}" "$(cat "$work/hold.out")"
awk -v p="${bystander##* }" 'BEGIN { printf "%-28s goal: answered, p99 under 1000 ms: %s\n", "bystander:", (p < 1000 ? "met" : "NOT met") }'
