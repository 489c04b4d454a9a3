#!/usr/bin/env bash
# Encodes the same 10 MB of mixed text with our tokenizer and with the
# reference one, single-threaded, and prints tokens per second, their ratio
# and the load times. Run from the repository root after a build.
#   bash scripts/tokenizer/bench.sh [build dir]
set -euo pipefail
BUILD_DIR="${1:-build}"
CACHE_DIR="${VANDU_BUILD_CACHE:-$HOME/.cache/vandu-build}"
TOKS=("$CACHE_DIR/tokenizers/qwen3.tokenizer.json" "$CACHE_DIR/tokenizers/gemma3.tokenizer.json")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
python3 scripts/tokenizer/make_bench_text.py "$tmp/text.txt" 10
"$BUILD_DIR/vandu-fenx/tokenizer_bench" "$tmp/text.txt" "${TOKS[@]}" > "$tmp/ours.jsonl"
RAYON_NUM_THREADS=1 TOKENIZERS_PARALLELISM=false \
  node scripts/tokenizer/oracle_bench.js "$CACHE_DIR/tok-oracle" "$tmp/text.txt" "${TOKS[@]}" > "$tmp/ref.jsonl"
python3 - "$tmp/ours.jsonl" "$tmp/ref.jsonl" <<'PY'
import json, os, sys
ours = [json.loads(l) for l in open(sys.argv[1])]
ref = [json.loads(l) for l in open(sys.argv[2])]
for o, r in zip(ours, ref):
    name = os.path.basename(o["tokenizer"])
    same = "same token count" if o["tokens"] == r["tokens"] else "TOKEN COUNTS DIFFER (%d vs %d)" % (o["tokens"], r["tokens"])
    print("%-24s ours %9.0f tok/s | reference %9.0f tok/s one call per text, %9.0f tok/s in batches"
          " | ratio %.2f / %.2f | load ours %.0f ms, reference %.0f ms (%s)" % (
        name, o["tokens_per_second"], r["tokens_per_second"], r["batch_tokens_per_second"],
        o["tokens_per_second"] / r["tokens_per_second"], o["tokens_per_second"] / r["batch_tokens_per_second"],
        o["load_ms"], r["load_ms"], same))
PY
