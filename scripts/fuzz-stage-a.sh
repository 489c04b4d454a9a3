#!/usr/bin/env bash
# Builds the stage-A libFuzzer target with clang (address and undefined-
# behaviour sanitizers) and runs it from the committed corpus.
#   scripts/fuzz-stage-a.sh [seconds]      default 60
# New inputs go to a scratch corpus outside the repository; crashes are
# written to the current folder by libFuzzer.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_TO_RUN="${1:-60}"
BUILD_DIR="${FUZZ_BUILD_DIR:-build-fuzz}"
CACHE_DIR="${VANDU_BUILD_CACHE:-$HOME/.cache/vandu-build}"
SCRATCH="$CACHE_DIR/fuzz/stage_a"
command -v clang++ >/dev/null || { echo "fuzz: clang++ is missing (Debian package clang)" >&2; exit 1; }

CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFENX_FUZZ=ON \
  -DVANDU_SANITIZERS=address,undefined >/dev/null
cmake --build "$BUILD_DIR" --target stage_a_fuzz -j "${JOBS:-4}"

mkdir -p "$SCRATCH"
"$BUILD_DIR/vandu-fenx/fuzz/stage_a/stage_a_fuzz" -max_total_time="$SECONDS_TO_RUN" -max_len=65536 \
  -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 "$SCRATCH" vandu-fenx/tests/data/stage_a_fuzz_corpus
