# A throw-away PostgreSQL cluster for the benchmarks, sourced by them: start_postgres makes it in
# "$work/pg" (as the postgres user when run as root, since PostgreSQL refuses root) and sets
# `pg_pid` and `pg_url`. Stop it after the servers, with SIGINT (its fast shutdown, which ends their
# sessions instead of waiting for them). Needs `work` and `free_port` from the benchmark.
pg_bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)

start_postgres() {
  local as_pg=() port
  mkdir -p "$work/pg"
  if [ "$(id -u)" -eq 0 ]; then
    as_pg=(setpriv --reuid=postgres --regid=postgres --init-groups --)
    chown postgres "$work/pg"
    chmod 711 "$work"
  fi
  "${as_pg[@]}" "$pg_bin/initdb" -D "$work/pg/data" -U tovra --auth=trust -E UTF8 --no-sync >/dev/null
  port=$(free_port)
  "${as_pg[@]}" "$pg_bin/postgres" -D "$work/pg/data" -p "$port" -k "$work/pg" -c listen_addresses=127.0.0.1 \
    -c fsync=off >"$work/pg/log" 2>&1 &
  pg_pid=$!
  for _ in $(seq 100); do "$pg_bin/pg_isready" -q -h 127.0.0.1 -p "$port" && break; sleep 0.1; done
  "$pg_bin/pg_isready" -q -h 127.0.0.1 -p "$port" || { cat "$work/pg/log" >&2; return 1; }
  pg_url="postgresql://tovra@127.0.0.1:$port/postgres"
}
