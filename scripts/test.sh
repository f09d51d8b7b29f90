#!/usr/bin/env bash
# Builds everything and runs every suite; ends with one "N passed, N failed" line.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh test
bash scripts/build.sh

results=build/test-results
rm -rf "$results" && mkdir -p "$results"
status=0

ctest --test-dir build/cmake --output-on-failure --output-junit "$PWD/$results/host-unit.xml" || status=1

PW_JSON_OUTPUT="$results/page.json" npx playwright test --project=page || status=1

PW_JSON_OUTPUT="$results/host.json" xvfb-run -a -s '-screen 0 1920x1080x24' \
  npx playwright test --project=host --workers=1 || status=1

# The account server's suite, once on SQLite and once on a throwaway PostgreSQL cluster.
PW_JSON_OUTPUT="$results/server-sqlite.json" npx playwright test --project=server || status=1
bash scripts/with-postgres.sh env PW_JSON_OUTPUT="$results/server-postgres.json" \
  npx playwright test --project=server || status=1

node scripts/summary.mjs "$results" || status=1
exit $status
