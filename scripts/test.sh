#!/usr/bin/env bash
# Sets up, builds with the address and undefined-behaviour sanitizers and runs
# every test, and each benchmark once, briefly, at its smoke size (NAME.smoke),
# so that none stops building or running.  Exits non-zero on any failure.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/check"
"$root/scripts/setup.sh" "$build" -DCMAKE_BUILD_TYPE=Debug -DKORVA_SANITIZE=ON -DKORVA_BENCHMARKS=ON
# The sanitizer's record of dynamic thread-local blocks (taken at each
# __tls_get_addr) can hold a bogus block once the plug-ins are loaded, and the
# leak check then crashes reading it: it is not kept.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$build"
# A sanitized test process can take most of a gigabyte: run no more at once
# than the free memory holds (KORVA_TEST_JOBS overrides).
mem_jobs=$(awk '/MemAvailable/ { print int($2 / 900000) }' /proc/meminfo)
jobs="${KORVA_TEST_JOBS:-$(( mem_jobs < 2 ? 2 : (mem_jobs > $(nproc) ? $(nproc) : mem_jobs) ))}"
# The first test of each program builds its demo model: minutes on a loaded machine.
ctest --output-on-failure --timeout 900 -j "$jobs" --test-load "$(nproc)"
# The main roads, the demo's parts and the browser's walks follow the day
# they run on: once more on a demo made about 400 days from today, so that
# none of them leans on the day it was written.
later="$(date -d '+400 days' +%d/%m/%Y) 10:00:00"
echo "== the tests that follow the day, again on $later"
KORVA_CLOCK="$later" ctest --output-on-failure --timeout 900 -j "$jobs" --test-load "$(nproc)" -L follows_day
