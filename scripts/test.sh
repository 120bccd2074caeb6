#!/usr/bin/env bash
# Installs what is missing, builds Barvik with warnings as errors and runs every test.
# With --sanitize: builds the library's tests with AddressSanitizer and UndefinedBehaviorSanitizer
# into build-sanitize/ and runs them.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

if [ "${1:-}" = "--sanitize" ]; then
  dir=build-sanitize
  options=(-DBARVIK_SANITIZE=ON -DBARVIK_BUILD_APP=OFF -DCMAKE_BUILD_TYPE=Debug)
  labels=(-L library)
else
  dir=build
  options=()
  labels=()
fi

cmake -S . -B "$dir" -DBARVIK_WERROR=ON "${options[@]}" >/dev/null
cmake --build "$dir" -j"$(nproc)"
ctest --test-dir "$dir" --output-on-failure -j"$(nproc)" "${labels[@]}"
