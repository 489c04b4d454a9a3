#!/usr/bin/env bash
# Stage A against secretlint (recommended rule preset), one core each, on two
# corpora: the generated corpus of clipboard items, and a corpus cut from real
# files of this machine (scripts/bench/real_corpus.py) in categories. Prints
# both throughputs and their ratio for the generated corpus, the real corpus
# as a whole and each of its categories, the cost of characters outside ASCII
# (the non-ASCII licence texts against ASCII licences and against the same
# texts made ASCII), and the secretlint findings that stage A does not cover.
# Then, for stage A alone: a table of texts made of one kind of line
# repeated (scripts/bench/stage_a_shapes.py) at sizes from 16 KiB to 4 MiB,
# with each shape's cost per byte against natural prose and how it grows
# with the size; and the processor time of a one-shot classification of a
# short text against `file --mime-type` of a small file.
#   scripts/bench-stage-a.sh [min-seconds]     default 5
# ROUNDS (default 3) turns per tool; CORE (default 1) the core they run on;
# REAL_SECONDS (default 2) the minimum time per tool on each category;
# SHAPE_SIZES the sizes of the shapes table (bytes); SKIP_PEER=1 measures
# stage A alone (no secretlint); BUILD=targets builds only what is measured.
set -euo pipefail
cd "$(dirname "$0")/.."
MIN_SECONDS="${1:-5}"
CORE="${CORE:-1}"
BUILD_DIR="${BUILD_DIR:-build}"
CACHE_DIR="${VANDU_BUILD_CACHE:-$HOME/.cache/vandu-build}"
SECRETLINT_HOME="$CACHE_DIR/secretlint"
WORK="$CACHE_DIR/bench/stage_a"
SECRETLINT_VERSION=13.1.0

# BUILD=targets builds only the two programs measured (stage_a_bench, fenx).
if [ "${BUILD:-all}" = targets ]; then
  cmake --build "$BUILD_DIR" -j "${JOBS:-4}" --target stage_a_bench fenx >/dev/null
else
  make build BUILD_DIR="$BUILD_DIR" JOBS="${JOBS:-4}" >/dev/null
fi
BENCH="$BUILD_DIR/vandu-fenx/bench/stage_a_bench"

if [ "${SKIP_PEER:-0}" != 1 ] && [ ! -f "$SECRETLINT_HOME/node_modules/@secretlint/core/package.json" ]; then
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
/usr/bin/python3 scripts/bench/real_corpus.py "$WORK/real" --held-out "$WORK/held_out" >&2
/usr/bin/python3 scripts/bench/extra_corpus.py "$WORK/extra" >&2
# The whole real corpus as one folder, its files named after their category.
mkdir -p "$WORK/real_all"
for folder in "$WORK"/real/*/; do
  category=$(basename "$folder")
  for file in "$folder"*; do ln -s "$file" "$WORK/real_all/$category-$(basename "$file")"; done
done

# The two tools take turns on one core, ROUNDS times; the best round of each
# counts, which keeps a busy machine from favouring either.
# measure CORPUS_DIR SECONDS ROUNDS FINDINGS_PREFIX prints "fenx_line<TAB>peer_line".
best() { printf '%s\n' "$@" | /usr/bin/python3 -c 'import json, sys; print(max(sys.stdin, key=lambda l: json.loads(l)["items_per_second"]).strip())'; }
measure() {
  local dir=$1 seconds=$2 rounds=$3 prefix=$4
  if [ "${SKIP_PEER:-0}" = 1 ]; then
    local lines=()
    for _ in $(seq "$rounds"); do
      lines+=("$(taskset -c "$CORE" "$BENCH" run "$dir" --min-seconds "$seconds" --findings "$prefix.fenx.jsonl")")
    done
    printf '%s\t%s\n' "$(best "${lines[@]}")" '{"items_per_second": 0, "mb_per_second": 0, "items": 0}'
    return
  fi
  local fenx_lines=() peer_lines=()
  for _ in $(seq "$rounds"); do
    fenx_lines+=("$(taskset -c "$CORE" "$BENCH" run "$dir" --min-seconds "$seconds" --findings "$prefix.fenx.jsonl")")
    peer_lines+=("$(SECRETLINT_HOME="$SECRETLINT_HOME" taskset -c "$CORE" node scripts/bench/secretlint_bench.mjs \
      "$dir" "$seconds" "$prefix.secretlint.jsonl")")
  done
  printf '%s\t%s\n' "$(best "${fenx_lines[@]}")" "$(best "${peer_lines[@]}")"
}

ROUNDS="${ROUNDS:-3}"
REAL_SECONDS="${REAL_SECONDS:-2}"
results="$WORK/results.tsv"
printf 'generated\t%s\n' "$(measure "$WORK/corpus" "$MIN_SECONDS" "$ROUNDS" "$WORK/generated")" >"$results"
printf 'real files\t%s\n' "$(measure "$WORK/real_all" "$MIN_SECONDS" "$ROUNDS" "$WORK/real")" >>"$results"
for folder in "$WORK"/real/*/; do
  category=$(basename "$folder")
  printf '%s\t%s\n' "  $category" "$(measure "$folder" "$REAL_SECONDS" "$ROUNDS" "$WORK/$category")" >>"$results"
done
# The same non-ASCII licence texts with every character outside ASCII made
# one ASCII byte of its class (letter, digit, white space, other): apart from
# the category, so that the whole real corpus stays what it was. Set against
# the originals, it tells what the characters outside ASCII cost by
# themselves, the content being the same.
/usr/bin/python3 - "$WORK/real/licence_non_ascii" "$WORK/twin" <<'PY'
import os, sys
source, target = sys.argv[1], sys.argv[2]
os.makedirs(target, exist_ok=True)
def ascii_of(c):
    if ord(c) < 128: return c
    return "a" if c.isalpha() else "0" if c.isdigit() else " " if c.isspace() else "-"
for name in sorted(os.listdir(source)):
    text = open(os.path.join(source, name), encoding="utf-8").read()
    with open(os.path.join(target, name), "w", encoding="utf-8") as f:
        f.write("".join(map(ascii_of, text)))
PY
printf '%s\t%s\n' "  licence_non_ascii as ASCII" "$(measure "$WORK/twin" "$REAL_SECONDS" "$ROUNDS" "$WORK/twin")" >>"$results"
# Categories none of the fast paths was tuned on.
for folder in "$WORK"/held_out/*/; do
  category=$(basename "$folder")
  printf '%s\t%s\n' "  held out: $category" "$(measure "$folder" "$REAL_SECONDS" "$ROUNDS" "$WORK/held-$category")" >>"$results"
done
for folder in "$WORK"/extra/*/; do
  category=$(basename "$folder")
  printf '%s\t%s\n' "  extra: $category" "$(measure "$folder" "$REAL_SECONDS" "$ROUNDS" "$WORK/extra-$category")" >>"$results"
done

/usr/bin/python3 - "$results" "$WORK" <<'PY'
import json, os, sys
from collections import Counter
rows = [line.rstrip("\n").split("\t") for line in open(sys.argv[1])]
print(f"{'corpus':<30} {'items':>6} {'stage A MB/s':>13} {'items/s':>9} {'secretlint MB/s':>16} {'items/s':>9} {'ratio':>7}")
for name, fenx_text, peer_text in rows:
    fenx, peer = json.loads(fenx_text), json.loads(peer_text)
    ratio = fenx["items_per_second"] / peer["items_per_second"] if peer["items_per_second"] else float("nan")
    print(f"{name:<30} {fenx['items']:>6} {fenx['mb_per_second']:>13.1f} {fenx['items_per_second']:>9.0f} "
          f"{peer['mb_per_second']:>16.1f} {peer['items_per_second']:>9.0f} {ratio:>6.1f}x")
if os.environ.get("SKIP_PEER") == "1":
    sys.exit(0)
speed = {name.strip(): json.loads(fenx_text)["mb_per_second"] for name, fenx_text, _ in rows}
print(f"non-ASCII licence texts against ASCII ones: {speed['licence_non_ascii'] / speed['licence_ascii']:.2f}; "
      f"against the same texts made ASCII: {speed['licence_non_ascii'] / speed['licence_non_ascii as ASCII']:.2f} "
      "(stage A MB/s)")

def load(path):
    return {row["file"]: row["findings"] for row in map(json.loads, open(path))}

def in_bytes(folder, theirs):
    """secretlint counts UTF-16 code units; stage A counts UTF-8 bytes."""
    converted = {}
    for name, spans in theirs.items():
        units = open(os.path.join(folder, name), encoding="utf-8").read().encode("utf-16-le")
        at = lambda i: len(units[:2 * i].decode("utf-16-le", "replace").encode("utf-8"))
        converted[name] = [[at(start), at(end), rule] for start, end, rule in spans]
    return converted

for corpus, folder in (("generated", "corpus"), ("real", "real_all")):
    ours = load(os.path.join(sys.argv[2], corpus + ".fenx.jsonl"))
    theirs = in_bytes(os.path.join(sys.argv[2], folder), load(os.path.join(sys.argv[2], corpus + ".secretlint.jsonl")))
    found = missed = 0
    missing = Counter()
    for name, spans in theirs.items():
        for start, end, rule in spans:
            if any(s < end and start < e for s, e, _ in ours.get(name, [])):
                found += 1
            else:
                missed += 1
                missing[rule] += 1
    print(f"{corpus}: secretlint findings covered by stage A: {found} of {found + missed}")
    for rule, n in missing.most_common():
        print(f"  not covered: {n:4d} {rule}")
    only_ours = sum(1 for name, spans in ours.items() for s, e, _ in spans
                    if not any(a < e and s < b for a, b, _ in theirs.get(name, [])))
    print(f"{corpus}: stage A findings without a secretlint finding: {only_ours}")
PY

# One kind of line repeated, from 16 KiB to 4 MiB: MB/s at each size, the
# cost per byte at the largest size against the smallest, and against
# natural prose of the same size.
SHAPE_SIZES="${SHAPE_SIZES:-16384 262144 1048576 4194304}"
# shellcheck disable=SC2086
/usr/bin/python3 scripts/bench/stage_a_shapes.py "$WORK/shapes" $SHAPE_SIZES
shape_results="$WORK/shapes.tsv"
: >"$shape_results"
for folder in "$WORK"/shapes/*/; do
  for size in $SHAPE_SIZES; do
    line=$(taskset -c "$CORE" "$BENCH" run "$folder$size" --min-seconds 0.5)
    printf '%s\t%s\t%s\n' "$(cat "$folder/name")" "$size" "$line" >>"$shape_results"
  done
done
/usr/bin/python3 - "$shape_results" <<'PY'
import json, sys
from collections import OrderedDict
table = OrderedDict()
for line in open(sys.argv[1]):
    name, size, result = line.rstrip("\n").split("\t")
    table.setdefault(name, {})[int(size)] = json.loads(result)["mb_per_second"]
sizes = sorted(next(iter(table.values())))
prose = table["prose"]
head = " ".join(f"{s // 1024:>7}K" for s in sizes)
print(f"\n{'shape (MB/s by size)':<26} {head} {'growth':>7} {'vs prose':>9}")
for name, speeds in table.items():
    growth = speeds[sizes[0]] / speeds[sizes[-1]]
    against = prose[sizes[-1]] / speeds[sizes[-1]]
    cells = " ".join(f"{speeds[s]:>8.1f}" for s in sizes)
    print(f"{name:<26} {cells} {growth:>6.2f}x {against:>8.2f}x")
print("growth: cost per byte at the largest size over the smallest; vs prose: cost per byte against prose, largest size")
PY

# Start-up: processor time (user + system) of a one-shot classification of
# a short text against `file --mime-type` of a small file, best of many.
FENX="$BUILD_DIR/vandu-fenx/fenx"
printf 'hello\n' >"$WORK/small.txt"
/usr/bin/python3 - "$FENX" "$WORK/small.txt" <<'PY'
import os, subprocess, sys
fenx, small = sys.argv[1], sys.argv[2]
def cpu(command, runs=40):
    best = []
    for _ in range(runs):
        child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        _, _, usage = os.wait4(child.pid, 0)
        child.returncode = 0
        best.append(usage.ru_utime + usage.ru_stime)
    best.sort()
    return best[len(best) // 2]
ours = cpu([fenx, "classify", "--no-ml", "--text", "hello"])
theirs = cpu(["file", "--mime-type", small])
print(f"\none-shot processor time, median of 40: fenx classify --no-ml --text hello {ours * 1000:.1f} ms, "
      f"file --mime-type {theirs * 1000:.1f} ms, ratio {ours / theirs:.2f}")
PY
