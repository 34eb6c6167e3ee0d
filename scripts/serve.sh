#!/usr/bin/env bash
# Runs the system for people: sets up and builds, makes the demo database
# when there is none, then serves every screen to web browsers.
#   scripts/serve.sh [erphost serve options: --port N, --bind A --tls-cert F --tls-key F, ...]
# Log in with user DEMO, password demo, company 1 or 2.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/release"
data="${KORVA_SERVE_DIR:-$root/serve-data}"
"$root/scripts/setup.sh" "$build" -DKORVA_TESTS=OFF
mkdir -p "$data"
if [[ ! -f "$data/erp.db" ]]; then
  "$build/bin/erphost" --db "$data/erp.db" init --demo
fi
echo "serve.sh: log in as DEMO, password demo, company 1 or 2"
cd "$data"
exec "$build/bin/erphost" --db "$data/erp.db" serve "$@"
