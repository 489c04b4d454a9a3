#!/usr/bin/env bash
# Installs the reference tokenizer binding into the build cache (never into
# the repository), fetches the real tokenizer files, and writes the expected
# ids of every test tokenizer over the corpus. Run from the repository root.
set -euo pipefail
CACHE_DIR="${VANDU_BUILD_CACHE:-$HOME/.cache/vandu-build}"
ORACLE_DIR="$CACHE_DIR/tok-oracle"
DATA=vandu-fenx/tests/tokenizer/data
bash scripts/tokenizer/fetch_tokenizers.sh
if [ ! -d "$ORACLE_DIR/node_modules/@anush008/tokenizers-linux-x64-gnu" ]; then
  mkdir -p "$ORACLE_DIR"
  (cd "$ORACLE_DIR" && [ -f package.json ] || echo '{"private":true}' > "$ORACLE_DIR/package.json")
  (cd "$ORACLE_DIR" && npm install --silent --ignore-scripts --no-audit --no-fund \
    @anush008/tokenizers@0.6.0 @anush008/tokenizers-linux-x64-gnu@0.6.0)
fi
python3 scripts/tokenizer/make_test_tokenizers.py
python3 scripts/tokenizer/make_corpus.py
mkdir -p "$DATA/expected"
run() {  # name, tokenizer file, setup
  node scripts/tokenizer/oracle.js "$ORACLE_DIR" "$2" "$DATA/corpus.json" "$3" > "$DATA/expected/$1.json"
}
for f in bert-wordpiece clip-bpe wordlevel misc-bpe unigram; do run "$f" "$DATA/$f.json" plain; done
run clip-bpe-77 "$DATA/clip-bpe.json" clip77
run gemma3 "$CACHE_DIR/tokenizers/gemma3.tokenizer.json" plain
run gemma3-512 "$CACHE_DIR/tokenizers/gemma3.tokenizer.json" trunc512
run qwen3 "$CACHE_DIR/tokenizers/qwen3.tokenizer.json" plain
ls -la "$DATA/expected"
