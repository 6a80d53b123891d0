#!/usr/bin/env bash
# Account server: static files of the web application next to Debian's nginx serving the same
# folder (wrk on loopback: requests per second and p99 latency); logins per second at the
# server's own Argon2id cost next to the bare hash check on every core, on SQLite and with one and
# two instances on one PostgreSQL; and the login p99 while 32 clients flood registrations, next
# to the quiet p99.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BENCH_BUILD:-build/release}
cmake --build "$build" --target tovra-account-server argon2_verify_rate >/dev/null
server_exe=$build/server/tovra-account-server
rate_tool=$build/bench/server/argon2_verify_rate
pg_bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)
for tool in wrk nginx sqlite3 node "$pg_bin/initdb"; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run make deps" >&2; exit 1; }
done

seconds=2
rounds=3
connections=16
paths=(/ /app.js /styles.css /assets/icon.svg)

work=$(mktemp -d)
children=()
cleanup() {
  for pid in "${children[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
# Starts our server with extra options; prints its address.
start_ours() {
  local out
  out=$(mktemp -p "$work")
  "$server_exe" --port 0 --webapp "$work/webapp" --installer dist/TOVRA-HOUSE-RENT-MANAGEMENT-Setup.exe "$@" \
    >"$out" 2>>"$work/server.log" &
  children+=($!)
  for _ in $(seq 100); do grep -q '^listening on ' "$out" && break; sleep 0.1; done
  grep -q '^listening on ' "$out" || { cat "$out" "$work/server.log" >&2; return 1; }
  sed -n 's/^listening on //p' "$out"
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

# Prints "requests-per-second p99-milliseconds" of one wrk run.
measure() {
  wrk -t2 -c"$1" -d"${seconds}s" --latency "${@:2}" | awk '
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
  login_best=$(better "$login_best" "$(seconds=5 measure 4 -s "$work/login.lua" "$ours/api.php")")
  bare=$(awk -v a="$bare" -v b="$("$rate_tool" "$hash" "$password" 5)" 'BEGIN { print (b > a) ? b : a }')
done
read -r login_rps login_p99 <<<"$login_best"
cost=$(echo "$hash" | cut -d'$' -f4)
echo "logins: Argon2id $cost (${hash:0:10}...), 4 connections; reference: the same hash checked on every core;"
echo "  best of $rounds rounds of 5 s, taking turns"
printf "  %-36s %8.1f /s   p99 %.0f ms\n" "logins over HTTP (ours)" "$login_rps" "$login_p99"
printf "  %-36s %8.1f /s\n" "bare Argon2id checks (the limit)" "$bare"
awk -v a="$login_rps" -v b="$bare" 'BEGIN { printf "%-28s %.2fx   (1.0x = no cost beyond the hash)\n", "logins / bare checks:", a / b }'

# PostgreSQL: a throw-away cluster, as the postgres user when run as root (PostgreSQL refuses root).
as_pg=()
mkdir -p "$work/pg"
if [ "$(id -u)" -eq 0 ]; then
  as_pg=(setpriv --reuid=postgres --regid=postgres --init-groups --)
  chown postgres "$work/pg"
  chmod 711 "$work"
fi
"${as_pg[@]}" "$pg_bin/initdb" -D "$work/pg/data" -U tovra --auth=trust -E UTF8 --no-sync >/dev/null
pg_port=$(free_port)
"${as_pg[@]}" "$pg_bin/postgres" -D "$work/pg/data" -p "$pg_port" -k "$work/pg" -c listen_addresses=127.0.0.1 \
  -c fsync=off >"$work/pg/log" 2>&1 &
children+=($!)
for _ in $(seq 100); do "$pg_bin/pg_isready" -q -h 127.0.0.1 -p "$pg_port" && break; sleep 0.1; done
pg_url="postgresql://tovra@127.0.0.1:$pg_port/postgres"
pg_one=$(start_ours --database "$pg_url")
pg_two=$(start_ours --database "$pg_url")
curl -fs -H 'Content-Type: application/json' \
  -d '{"action":"register","name":"Bench","phone":"01700000000","password":"'$password'","device_id":"DEV-BENCH000"}' \
  "$pg_one/api.php" | grep -q '"ok":true'
one_best="0 0" two_best=0
for ((round = 0; round < rounds; round++)); do
  one_best=$(better "$one_best" "$(seconds=5 measure 4 -s "$work/login.lua" "$pg_one/api.php")")
  measure 2 -s "$work/login.lua" "$pg_one/api.php" >"$work/two-a" & a=$!
  measure 2 -s "$work/login.lua" "$pg_two/api.php" >"$work/two-b" & b=$!
  wait $a $b
  two=$(awk '{ sum += $1 } END { print sum }' "$work/two-a" "$work/two-b")
  two_best=$(awk -v a="$two_best" -v b="$two" 'BEGIN { print (b > a) ? b : a }')
done
echo "logins on PostgreSQL, best of $rounds rounds (the instances share this machine's cores):"
printf "  %-36s %8.1f /s\n" "one instance, 4 connections" "${one_best%% *}" "two instances, 2 connections each" "$two_best" \
  "bare Argon2id checks (the limit)" "$bare"
awk -v a="$two_best" -v b="$bare" 'BEGIN { printf "%-28s %.2fx\n", "two instances / bare checks:", a / b }'

# Logins while registrations flood: every registration a fresh number, so each costs a hash. wrk
# sends both from one address, so that address's limits are lifted here: what is measured is the
# share of the processor that registrations can take from logins.
flooded=$(start_ours --database "$work/flood.sqlite3" --registrations-per-address 1000000 --registrations-total 100000000 \
  --connections-per-address 1000)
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
  return wrk.format("POST", nil, { ["Content-Type"] = "application/json" }, body)
end
LUA
quiet=$(seconds=5 measure 2 -s "$work/login.lua" "$flooded/api.php")
wrk -t2 -c32 -d8s -s "$work/flood.lua" "$flooded/api.php" >/dev/null & flood=$!
sleep 1
loud=$(seconds=5 measure 2 -s "$work/login.lua" "$flooded/api.php")
wait $flood
echo "login latency while 32 clients flood registrations (2 login connections, 5 s):"
printf "  %-36s p99 %6.0f ms   %6.1f logins/s\n" "quiet" "${quiet##* }" "${quiet%% *}" "during the flood" "${loud##* }" "${loud%% *}"
awk -v a="${loud##* }" -v b="${quiet##* }" 'BEGIN { printf "%-28s %.2fx   goal: p99 under 2000 ms: %s\n", "flooded / quiet p99:", a / b, (a < 2000 ? "met" : "NOT met") }'
