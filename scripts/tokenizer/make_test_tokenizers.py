#!/usr/bin/env python3
"""Writes the small hand-made tokenizer files the tokenizer tests use.

Each file exercises a different family of components. Vocabularies and merges
come from a tiny deterministic trainer run over the sample text below, so the
files are reproducible and small. Run from the repository root:
  python3 scripts/tokenizer/make_test_tokenizers.py
"""
import json
import math
import os
import re
from collections import Counter

OUT = "vandu-fenx/tests/tokenizer/data"

SAMPLE = """
The quick brown fox jumps over the lazy dog. Tokenizers split text into words,
then into pieces; the pieces become ids. Don't forget: it's what they're doing
and we've been thinking about it. Numbers like 2024, 3.14159 and 1,000,000 are
common. Hello world! Hello, tokenizing world? Running, jumped, played, playing,
player, players, replay, unbelievable, internationalization, tokenization.
Café naïve résumé façade coöperate Übermensch straße. Printing, painting, singing.
An item title, a note, a link: https://example.com/path?query=1&x=2 and e-mail.
"""


def words_of(text):
    return re.findall(r"\w+|[^\w\s]+", text)


def byte_alphabet():
    printable = list(range(0x21, 0x7F)) + list(range(0xA1, 0xAD)) + list(range(0xAE, 0x100))
    table, n = {}, 0
    for b in range(256):
        if b in printable:
            table[b] = chr(b)
        else:
            table[b] = chr(256 + n)
            n += 1
    return table


def train_bpe(word_counts, initial, merges_wanted, prefix="", suffix=""):
    """Greedy BPE: repeatedly merges the most frequent adjacent pair."""
    splits = {}
    for w in word_counts:
        chars = list(w)
        syms = [c if i == 0 or not prefix else prefix + c for i, c in enumerate(chars)]
        if suffix:
            syms[-1] = syms[-1] + suffix
        splits[w] = syms
    vocab = list(dict.fromkeys(initial + [s for syms in splits.values() for s in syms]))
    merges = []
    for _ in range(merges_wanted):
        pairs = Counter()
        for w, syms in splits.items():
            for a, b in zip(syms, syms[1:]):
                pairs[(a, b)] += word_counts[w]
        if not pairs:
            break
        best = min(pairs.items(), key=lambda kv: (-kv[1], kv[0]))[0]
        a, b = best
        joined = a + (b[len(prefix):] if prefix and b.startswith(prefix) else b)
        merges.append([a, b])
        if joined not in vocab:
            vocab.append(joined)
        for w, syms in splits.items():
            out, i = [], 0
            while i < len(syms):
                if i + 1 < len(syms) and syms[i] == a and syms[i + 1] == b:
                    out.append(joined)
                    i += 2
                else:
                    out.append(syms[i])
                    i += 1
            splits[w] = out
    return vocab, merges


def added(id_, content, special=True, single_word=False, lstrip=False, rstrip=False, normalized=None):
    return {"id": id_, "content": content, "single_word": single_word, "lstrip": lstrip, "rstrip": rstrip,
            "normalized": (not special) if normalized is None else normalized, "special": special}


def write(name, obj):
    with open(os.path.join(OUT, name), "w", encoding="utf-8") as f:
        json.dump(obj, f, ensure_ascii=False, separators=(",", ":"))
        f.write("\n")


def bert():
    specials = ["[PAD]", "[UNK]", "[CLS]", "[SEP]", "[MASK]"]
    counts = Counter(w.lower() for w in words_of(SAMPLE))
    letters = sorted(set("".join(counts)))
    vocab = list(specials) + letters + ["##" + c for c in letters]
    # Whole words and a few suffix pieces so greedy matching has choices.
    vocab += sorted(w for w in counts if len(w) > 1)
    vocab += ["##ing", "##ed", "##er", "##s", "##iz", "##ation", "##able", "un", "##believ", "re", "##play", "play",
              "token", "##izer", "##izers", "##ization", "cafe", "naive"]
    vocab = list(dict.fromkeys(vocab))
    return {
        "version": "1.0", "truncation": None, "padding": None,
        "added_tokens": [added(i, t) for i, t in enumerate(specials[:4])] + [added(4, "[MASK]", lstrip=True)],
        "normalizer": {"type": "BertNormalizer", "clean_text": True, "handle_chinese_chars": True,
                       "strip_accents": None, "lowercase": True},
        "pre_tokenizer": {"type": "BertPreTokenizer"},
        "post_processor": {
            "type": "TemplateProcessing",
            "single": [{"SpecialToken": {"id": "[CLS]", "type_id": 0}}, {"Sequence": {"id": "A", "type_id": 0}},
                       {"SpecialToken": {"id": "[SEP]", "type_id": 0}}],
            "pair": [{"SpecialToken": {"id": "[CLS]", "type_id": 0}}, {"Sequence": {"id": "A", "type_id": 0}},
                     {"SpecialToken": {"id": "[SEP]", "type_id": 0}}, {"Sequence": {"id": "B", "type_id": 1}},
                     {"SpecialToken": {"id": "[SEP]", "type_id": 1}}],
            "special_tokens": {"[CLS]": {"id": "[CLS]", "ids": [2], "tokens": ["[CLS]"]},
                               "[SEP]": {"id": "[SEP]", "ids": [3], "tokens": ["[SEP]"]}}},
        "decoder": {"type": "WordPiece", "prefix": "##", "cleanup": True},
        "model": {"type": "WordPiece", "unk_token": "[UNK]", "continuing_subword_prefix": "##",
                  "max_input_chars_per_word": 24, "vocab": {t: i for i, t in enumerate(vocab)}},
    }


def clip():
    table = byte_alphabet()
    alphabet = [table[b] for b in range(256)]
    counts = Counter()
    for w in re.findall(r"[\p{L}]+|[0-9]|[^\s\w]+" if False else r"[^\W\d_]+|\d|[^\s\w]+", SAMPLE.lower()):
        counts["".join(table[b] for b in w.encode("utf-8"))] += 1
    initial = alphabet + [c + "</w>" for c in alphabet]
    vocab, merges = train_bpe(counts, initial, 300, suffix="</w>")
    specials = ["<|startoftext|>", "<|endoftext|>"]
    vocab = vocab + specials
    ids = {t: i for i, t in enumerate(vocab)}
    return {
        "version": "1.0", "truncation": None, "padding": None,
        "added_tokens": [added(ids[s], s, normalized=True) for s in specials],
        "normalizer": {"type": "Sequence", "normalizers": [
            {"type": "NFC"}, {"type": "Replace", "pattern": {"Regex": "\\s+"}, "content": " "},
            {"type": "Lowercase"}]},
        "pre_tokenizer": {"type": "Sequence", "pretokenizers": [
            {"type": "Split", "pattern": {
                "Regex": "<\\|startoftext\\|>|<\\|endoftext\\|>|'s|'t|'re|'ve|'m|'ll|'d|[\\p{L}]+|[\\p{N}]|[^\\s\\p{L}\\p{N}]+"},
             "behavior": "Removed", "invert": True},
            {"type": "ByteLevel", "add_prefix_space": False, "trim_offsets": False, "use_regex": False}]},
        "post_processor": {"type": "RobertaProcessing", "sep": ["<|endoftext|>", ids["<|endoftext|>"]],
                           "cls": ["<|startoftext|>", ids["<|startoftext|>"]], "trim_offsets": False,
                           "add_prefix_space": False},
        "decoder": {"type": "Sequence", "decoders": [{"type": "ByteLevel", "add_prefix_space": False,
                                                       "trim_offsets": False, "use_regex": False},
                                                      {"type": "BPEDecoder", "suffix": "</w>"}]},
        "model": {"type": "BPE", "dropout": None, "unk_token": "<|endoftext|>", "continuing_subword_prefix": "",
                  "end_of_word_suffix": "</w>", "fuse_unk": False, "byte_fallback": False, "ignore_merges": False,
                  "vocab": ids, "merges": [a + " " + b for a, b in merges]},
    }


def wordlevel():
    words = sorted(set(w.lower() for w in re.findall(r"[^\W\d_]+", SAMPLE)))
    vocab = ["[PAD]", "[UNK]", "[CLS]", "[SEP]", "-", ",", ";", ",,", "."] + [str(d) for d in range(10)] + words
    vocab = list(dict.fromkeys(vocab))
    ids = {t: i for i, t in enumerate(vocab)}
    return {
        "version": "1.0",
        "truncation": {"direction": "Right", "max_length": 12, "strategy": "LongestFirst", "stride": 0},
        "padding": {"strategy": {"Fixed": 16}, "direction": "Left", "pad_to_multiple_of": None, "pad_id": 0,
                    "pad_type_id": 0, "pad_token": "[PAD]"},
        "added_tokens": [added(0, "[PAD]"), added(1, "[UNK]"), added(2, "[CLS]"), added(3, "[SEP]"),
                         added(len(vocab), "hello world", special=False, normalized=True),
                         added(len(vocab) + 1, "<eot>", rstrip=True)],
        "normalizer": {"type": "Sequence", "normalizers": [{"type": "NFKD"}, {"type": "StripAccents"},
                                                            {"type": "Lowercase"},
                                                            {"type": "Strip", "strip_left": True,
                                                             "strip_right": True}]},
        "pre_tokenizer": {"type": "Sequence", "pretokenizers": [
            {"type": "Split", "pattern": {"String": "-"}, "behavior": "MergedWithPrevious", "invert": False},
            {"type": "Split", "pattern": {"Regex": "[,;]"}, "behavior": "Contiguous", "invert": False},
            {"type": "Split", "pattern": {"Regex": "\\d"}, "behavior": "MergedWithNext", "invert": False},
            {"type": "Split", "pattern": {"Regex": "\\w+|[^\\w\\s]+"}, "behavior": "Removed", "invert": True},
            {"type": "Digits", "individual_digits": True}]},
        "post_processor": {"type": "BertProcessing", "sep": ["[SEP]", 3], "cls": ["[CLS]", 2]},
        "decoder": None,
        "model": {"type": "WordLevel", "vocab": ids, "unk_token": "[UNK]"},
    }


def misc_bpe():
    counts = Counter(w.lower() for w in words_of(SAMPLE) if w.isalpha())
    vocab, merges = train_bpe(counts, ["<unk>", "<s>", "</s>"], 250, prefix="##")
    vocab += [str(d) for d in range(10)] + [".", ",", "!", "?", "'", ":", "..."]
    vocab = list(dict.fromkeys(vocab))
    ids = {t: i for i, t in enumerate(vocab)}
    n = len(vocab)
    return {
        "version": "1.0", "truncation": None, "padding": None,
        "added_tokens": [added(0, "<unk>"), added(1, "<s>"), added(2, "</s>"),
                         added(n, "ing", special=False, single_word=True, normalized=False),
                         added(n + 1, "<sep>", rstrip=True, lstrip=True),
                         added(n + 2, "Über", special=False, normalized=True)],
        "normalizer": {"type": "Sequence", "normalizers": [{"type": "NFKD"}, {"type": "StripAccents"},
                                                            {"type": "Lowercase"}]},
        "pre_tokenizer": {"type": "Sequence", "pretokenizers": [
            {"type": "WhitespaceSplit"}, {"type": "Punctuation", "behavior": "Contiguous"},
            {"type": "Digits", "individual_digits": False}, {"type": "Whitespace"}]},
        "post_processor": {
            "type": "TemplateProcessing",
            "single": [{"SpecialToken": {"id": "<s>", "type_id": 0}}, {"Sequence": {"id": "A", "type_id": 0}},
                       {"SpecialToken": {"id": "</s>", "type_id": 0}}],
            "pair": [{"SpecialToken": {"id": "<s>", "type_id": 0}}, {"Sequence": {"id": "A", "type_id": 0}},
                     {"SpecialToken": {"id": "</s>", "type_id": 0}}, {"Sequence": {"id": "B", "type_id": 1}},
                     {"SpecialToken": {"id": "</s>", "type_id": 1}}],
            "special_tokens": {"<s>": {"id": "<s>", "ids": [1], "tokens": ["<s>"]},
                               "</s>": {"id": "</s>", "ids": [2], "tokens": ["</s>"]}}},
        "decoder": {"type": "WordPiece", "prefix": "##", "cleanup": False},
        "model": {"type": "BPE", "dropout": None, "unk_token": "<unk>", "continuing_subword_prefix": "##",
                  "end_of_word_suffix": None, "fuse_unk": True, "byte_fallback": False,
                  "vocab": ids, "merges": merges},
    }


def unigram():
    counts = Counter()
    for w in re.findall(r"\S+", SAMPLE):
        w = "\u2581" + w
        for i in range(len(w)):
            for j in range(i + 1, min(len(w), i + 6) + 1):
                counts[w[i:j]] += 1
    pieces = sorted((p for p, c in counts.items() if c >= 2 or len(p) == 1), key=lambda p: (-counts[p], p))
    total = sum(counts[p] for p in pieces)
    vocab = [["<unk>", 0.0], ["<s>", 0.0], ["</s>", 0.0]]
    vocab += [["<0x%02X>" % b, -20.0 - b / 1000.0] for b in range(256)]
    # Scores are log-frequencies with a length bonus, distinct per piece.
    for k, p in enumerate(pieces):
        vocab.append([p, round(math.log(counts[p] / total) + 0.5 * len(p) - k * 1e-6, 6)])
    return {
        "version": "1.0", "truncation": None, "padding": None,
        "added_tokens": [added(0, "<unk>"), added(1, "<s>"), added(2, "</s>")],
        "normalizer": {"type": "Sequence", "normalizers": [
            {"type": "NFKC"}, {"type": "Replace", "pattern": {"Regex": " {2,}"}, "content": " "}]},
        "pre_tokenizer": {"type": "Metaspace", "replacement": "\u2581", "prepend_scheme": "first", "split": True},
        "post_processor": {
            "type": "TemplateProcessing",
            "single": [{"Sequence": {"id": "A", "type_id": 0}}, {"SpecialToken": {"id": "</s>", "type_id": 0}}],
            "pair": [{"Sequence": {"id": "A", "type_id": 0}}, {"SpecialToken": {"id": "</s>", "type_id": 0}},
                     {"Sequence": {"id": "B", "type_id": 0}}, {"SpecialToken": {"id": "</s>", "type_id": 0}}],
            "special_tokens": {"</s>": {"id": "</s>", "ids": [2], "tokens": ["</s>"]}}},
        "decoder": {"type": "Sequence", "decoders": [
            {"type": "Metaspace", "replacement": "\u2581", "prepend_scheme": "first", "split": True},
            {"type": "ByteFallback"}, {"type": "Fuse"}, {"type": "Strip", "content": " ", "start": 1, "stop": 0}]},
        "model": {"type": "Unigram", "unk_id": 0, "vocab": vocab, "byte_fallback": True},
    }


def main():
    os.makedirs(OUT, exist_ok=True)
    write("bert-wordpiece.json", bert())
    write("clip-bpe.json", clip())
    write("wordlevel.json", wordlevel())
    write("misc-bpe.json", misc_bpe())
    write("unigram.json", unigram())


if __name__ == "__main__":
    main()
