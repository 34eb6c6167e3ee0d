#!/usr/bin/env bash
# Sets up, builds and runs the main job on the embedded database: a fresh demo
# database, then a tour of what the host can do with the plug-ins.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/release"
"$root/scripts/setup.sh" "$build" -DKORVA_TESTS=OFF
exec "$root/scripts/demo_run.sh" "$build/bin" "$root/demo-output"
