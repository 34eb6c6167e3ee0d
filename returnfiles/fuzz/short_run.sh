#!/usr/bin/env bash
# Short fuzzing run of the return parsers, seeded with the demo return files.
# Usage: returnfiles/fuzz/short_run.sh [seconds] [build-dir]
set -euo pipefail
seconds=${1:-60}
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${2:-$root/build/fuzz}
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVA_FUZZ=ON \
    -DKORVA_SANITIZE=ON -DKORVA_TESTS=OFF -DKORVA_BENCHMARKS=OFF > /dev/null
cmake --build "$build" --target korva_returnfiles_fuzz -j "${JOBS:-16}"
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
"$build/fuzz/korva_returnfiles_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
    -print_final_stats=1 "$corpus" "$root/returnfiles/demo"
