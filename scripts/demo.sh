#!/usr/bin/env bash
# Runs the main job on built-in samples.
set -euo pipefail
build=${1:-build}
fenx="$build/vandu-fenx/fenx"

echo "== fenx --help"
"$fenx" --help
