#!/usr/bin/env bash
# Builds the page (build/page/index.html) and the host (build/slatewise).
set -euo pipefail
cd "$(dirname "$0")/.."
node scripts/build-page.mjs
npx tsc --noEmit -p .
cmake -S . -B build/cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/cmake -j"$(nproc)"
