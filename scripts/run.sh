#!/usr/bin/env bash
# Builds the application and the local platform server, starts the server on 127.0.0.1:8765
# and the application against it; the server stops when the application exits.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
export CCACHE_BASEDIR="$PWD"
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target tallowmere-books platform-server

build=build/release
"$build/tools/platform-server/platform-server" --port 8765 --seed tools/platform-server/seed &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
"$build/src/tallowmere-books" "$@"
