#!/usr/bin/env bash
# File-road speed: in-process figures, then whole processes side by side:
# `fenx classify --no-ml` on a 100-page PDF against Debian's pdftotext.
set -euo pipefail
build=${1:-build}
fenx="$build/vandu-fenx/fenx"
bench="$build/vandu-fenx/files_bench"
runs=${RUNS:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VANDU_FENX_HOME="$work/home"

"$bench"
"$bench" --write "$work"

# Median wall time in milliseconds of a command run $runs times.
median_ms() {
  local times=()
  for _ in $(seq "$runs"); do
    local start end
    start=$(date +%s%N)
    "$@" > /dev/null
    end=$(date +%s%N)
    times+=($(( (end - start) / 1000000 )))
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p"
}

fenx_ms=$(median_ms "$fenx" classify --no-ml --compact "$work/bench.pdf")
echo "fenx classify --no-ml bench.pdf (100 pages): ${fenx_ms} ms"
if command -v pdftotext > /dev/null; then
  pdftotext_ms=$(median_ms pdftotext "$work/bench.pdf" -)
  echo "pdftotext bench.pdf -: ${pdftotext_ms} ms"
  awk -v a="$fenx_ms" -v b="$pdftotext_ms" 'BEGIN { if (b > 0) printf "ratio: %.2f\n", a / b }'
else
  echo "pdftotext not installed (poppler-utils); no comparison"
fi
jpeg_ms=$(median_ms "$fenx" classify --no-ml --compact "$work/bench.jpg")
echo "fenx classify --no-ml bench.jpg (12 megapixels): ${jpeg_ms} ms"
