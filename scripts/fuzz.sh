#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer into
# build-fuzz/ and runs each for a while (seconds per target: first argument, default 30), starting
# from the seed corpus in fuzz/corpus/. What a run finds stays in build-fuzz/corpus/ for the next.
# A finding is written to build-fuzz/findings/ and ends the script with an error; once fixed, keep it
# in fuzz/corpus/<target>/, where every ordinary test run replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}

bash scripts/install-deps.sh

cmake -S . -B build-fuzz -DBARVIK_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j"$(nproc)"

mkdir -p build-fuzz/findings
for seeds in fuzz/corpus/*/; do
  target=$(basename "$seeds")
  corpus=build-fuzz/corpus/$target
  mkdir -p "$corpus"
  echo "== $target: $seconds s"
  build-fuzz/fuzz/"$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix=build-fuzz/findings/"$target"- "$corpus" "$seeds" 2>&1 | grep -E '^(stat::|==|SUMMARY|Eigenschaft|#[0-9]+ +DONE)' || true
  # grep ends the pipe's status; a finding shows as a file
  if compgen -G "build-fuzz/findings/$target-*" >/dev/null; then
    echo "$target hat einen Fehler gefunden: $(ls build-fuzz/findings/"$target"-*)" >&2
    exit 1
  fi
done
