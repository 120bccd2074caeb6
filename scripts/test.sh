#!/usr/bin/env bash
# Installs what is missing, builds Barvik with warnings as errors and runs every test.
# With --sanitize: builds everything, the Qt layer included, with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-sanitize/ and runs every test there.
# With --tsan: builds everything, the Qt layer included, with ThreadSanitizer into build-tsan/ and
# runs every test there but those under a real X server or Wayland compositor: their test functions
# run offscreen in the same run, and the X and Wayland client libraries, which are not built for the
# sanitizer, take locks in ways it cannot follow.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

selection=()
case "${1:-}" in
--sanitize)
  dir=build-sanitize
  options=(-DBARVIK_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
  ;;
--tsan)
  dir=build-tsan
  options=(-DBARVIK_TSAN=ON -DCMAKE_BUILD_TYPE=Debug)
  selection=(-LE 'x11|wayland')
  # The one-shot tests start the program from a test that already runs threads.
  export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 die_after_fork=0 suppressions=$PWD/tests/tsan-suppressions.txt"
  ;;
*)
  dir=build
  options=()
  ;;
esac

cmake -S . -B "$dir" -DBARVIK_WERROR=ON "${options[@]}" >/dev/null
cmake --build "$dir" -j"$(nproc)"
ctest --test-dir "$dir" --output-on-failure -j"$(nproc)" "${selection[@]}"
