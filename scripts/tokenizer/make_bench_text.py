#!/usr/bin/env python3
"""Writes about 10 MB of mixed text (prose, code, CJK, emoji, the test corpus)
as documents separated by form feeds: python3 make_bench_text.py <out> [MB]"""
import json
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "..", "..", "vandu-fenx", "tests", "tokenizer", "data", "corpus.json")

PROSE = ("The committee met on Tuesday to discuss the budget for the coming year. Several members raised "
         "concerns about rising costs, while others argued that the investment would pay off within a decade. ")
CODE = "def tokenize(text):\n    for word in text.split():\n        yield word.lower()  # strip later\n\n"
CJK = "東京は日本の首都であり、多くの人々が住んでいます。北京是中国的首都。서울은 한국의 수도입니다. "
MIXED = "Prix: 12,50 € — naïve café; Привет мир! مرحبا 😀👍🏽 #tag @user https://example.org/a?b=c\n"


def main():
    out, mb = sys.argv[1], float(sys.argv[2]) if len(sys.argv) > 2 else 10
    rng = random.Random(7)
    corpus = [t for t in json.load(open(CORPUS, encoding="utf-8")) if "\f" not in t]
    parts = [PROSE, CODE, CJK, MIXED]
    target = int(mb * 1024 * 1024)
    docs, size = [], 0
    while size < target:
        doc = "".join(rng.choice(parts) if rng.random() < 0.8 else rng.choice(corpus) for _ in range(rng.randint(3, 40)))
        docs.append(doc)
        size += len(doc.encode("utf-8")) + 1
    with open(out, "w", encoding="utf-8") as f:
        f.write("\f".join(docs))


if __name__ == "__main__":
    main()
