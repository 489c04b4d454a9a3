#!/usr/bin/env bash
# Stage A against secretlint (recommended rule preset) on one generated corpus
# of clipboard items, one core each. Prints both throughputs, their ratio and
# the secretlint findings that stage A does not cover.
#   scripts/bench-stage-a.sh [min-seconds]     default 5
# ROUNDS (default 3) turns per tool; CORE (default 1) the core they run on.
set -euo pipefail
cd "$(dirname "$0")/.."
MIN_SECONDS="${1:-5}"
CORE="${CORE:-1}"
BUILD_DIR="${BUILD_DIR:-build}"
CACHE_DIR="${VANDU_BUILD_CACHE:-$HOME/.cache/vandu-build}"
SECRETLINT_HOME="$CACHE_DIR/secretlint"
WORK="$CACHE_DIR/bench/stage_a"
SECRETLINT_VERSION=13.1.0

make build BUILD_DIR="$BUILD_DIR" JOBS="${JOBS:-4}" >/dev/null
BENCH="$BUILD_DIR/vandu-fenx/bench/stage_a_bench"

if [ ! -f "$SECRETLINT_HOME/node_modules/@secretlint/core/package.json" ]; then
  mkdir -p "$SECRETLINT_HOME"
  # Pinned versions, checked against the registry's integrity digests by npm;
  # no install scripts are run.
  npm install --prefix "$SECRETLINT_HOME" --no-audit --no-fund --ignore-scripts --silent \
    "secretlint@$SECRETLINT_VERSION" "@secretlint/core@$SECRETLINT_VERSION" \
    "@secretlint/secretlint-rule-preset-recommend@$SECRETLINT_VERSION"
fi

rm -rf "$WORK"
mkdir -p "$WORK"
"$BENCH" generate "$WORK/corpus"
# The two tools take turns on one core, ROUNDS times; the best round of each
# counts, which keeps a busy machine from favouring either.
fenx_lines=()
peer_lines=()
for _ in $(seq "${ROUNDS:-3}"); do
  fenx_lines+=("$(taskset -c "$CORE" "$BENCH" run "$WORK/corpus" --min-seconds "$MIN_SECONDS" --findings "$WORK/fenx.jsonl")")
  peer_lines+=("$(SECRETLINT_HOME="$SECRETLINT_HOME" taskset -c "$CORE" node scripts/bench/secretlint_bench.mjs \
    "$WORK/corpus" "$MIN_SECONDS" "$WORK/secretlint.jsonl")")
done
best() { printf '%s\n' "$@" | /usr/bin/python3 -c 'import json, sys; print(max(sys.stdin, key=lambda l: json.loads(l)["items_per_second"]).strip())'; }
fenx_line=$(best "${fenx_lines[@]}")
peer_line=$(best "${peer_lines[@]}")

/usr/bin/python3 - "$fenx_line" "$peer_line" "$WORK/fenx.jsonl" "$WORK/secretlint.jsonl" <<'PY'
import json, sys
from collections import Counter
fenx, peer = json.loads(sys.argv[1]), json.loads(sys.argv[2])
for r in (fenx, peer):
    print(f"{r['tool']:>14}: {r['items_per_second']:10.1f} items/s {r['mb_per_second']:8.2f} MB/s "
          f"({r['items']} items, {r['bytes']} bytes, {r['passes']} passes, {r['seconds']} s)")
print(f"{'ratio':>14}: {fenx['items_per_second'] / peer['items_per_second']:10.2f} x (stage A / secretlint)")

def load(path):
    return {row["file"]: row["findings"] for row in map(json.loads, open(path))}
ours, theirs = load(sys.argv[3]), load(sys.argv[4])
found = missed = 0
missing = Counter()
for name, spans in theirs.items():
    for start, end, rule in spans:
        if any(s < end and start < e for s, e, _ in ours.get(name, [])):
            found += 1
        else:
            missed += 1
            missing[rule] += 1
print(f"secretlint findings covered by stage A: {found} of {found + missed}")
for rule, n in missing.most_common():
    print(f"  not covered: {n:4d} {rule}")
only_ours = sum(1 for name, spans in ours.items() for s, e, _ in spans
                if not any(a < e and s < b for a, b, _ in theirs.get(name, [])))
print(f"stage A findings without a secretlint finding: {only_ours}")
PY
