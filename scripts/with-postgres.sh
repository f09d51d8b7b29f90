#!/usr/bin/env bash
# Runs a command with SLATEWISE_TEST_DATABASE set to a PostgreSQL cluster made for it in a
# temporary folder (reached by its Unix socket only), and removes the cluster afterwards,
# whatever the command's outcome. Exits with the command's status.
set -euo pipefail
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$bin/initdb" ] || { echo "with-postgres: PostgreSQL is not installed (scripts/setup.sh test)" >&2; exit 1; }

dir=$(mktemp -d /tmp/slatewise-pg.XXXXXX)
chmod 755 "$dir"
# initdb refuses to run as root, so the cluster belongs to the postgres account then.
as=()
if [ "$(id -u)" = 0 ]; then
  chown postgres:postgres "$dir"
  as=(runuser -u postgres --)
fi
stop() {
  "${as[@]}" "$bin/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$dir"
}
trap stop EXIT

"${as[@]}" "$bin/initdb" -D "$dir/data" -U slatewise -A trust --no-sync >"$dir/initdb.log" 2>&1 ||
  { cat "$dir/initdb.log" >&2; exit 1; }
"${as[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w \
  -o "-c listen_addresses='' -k $dir -c fsync=off -c max_connections=200" start >/dev/null ||
  { cat "$dir/server.log" >&2; exit 1; }

export SLATEWISE_TEST_DATABASE="postgresql://slatewise@/postgres?host=$dir"
set +e
"$@"
code=$?
set -e
exit $code
