#!/usr/bin/env bash
# Installs what is missing, builds Barvik with warnings as errors and runs every test.
# With --sanitize: builds everything, the Qt layer included, with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-sanitize/ and runs every test there.
# With --tsan: builds the library's tests with ThreadSanitizer into build-tsan/ and runs the tests
# that use threads (the emulated scanner answers on a thread of its own).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

targets=()
selection=()
case "${1:-}" in
--sanitize)
  dir=build-sanitize
  options=(-DBARVIK_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
  ;;
--tsan)
  dir=build-tsan
  options=(-DBARVIK_TSAN=ON -DBARVIK_BUILD_APP=OFF -DCMAKE_BUILD_TYPE=Debug)
  targets=(--target barvik_tests)
  selection=(-R 'SerialDriverTest|Emulator|ExclusiveFile|RawFileImport')
  export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
  ;;
*)
  dir=build
  options=()
  ;;
esac

cmake -S . -B "$dir" -DBARVIK_WERROR=ON "${options[@]}" >/dev/null
cmake --build "$dir" -j"$(nproc)" "${targets[@]}"
ctest --test-dir "$dir" --output-on-failure -j"$(nproc)" "${selection[@]}"
