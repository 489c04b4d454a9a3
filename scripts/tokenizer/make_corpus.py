#!/usr/bin/env python3
"""Writes the corpus of tricky texts the tokenizer fixtures are built from.

Run from the repository root: python3 scripts/tokenizer/make_corpus.py
"""
import json
import random

OUT = "vandu-fenx/tests/tokenizer/data/corpus.json"

BASE = [
    "", " ", "  ", "\t", "\n", "\r\n", " \r\n ", "a", "A", "hello", "Hello world", "Hello  world", "Hello   world ",
    " leading space", "trailing space ", "\tTabbed\ttext\t", "line one\nline two", "windows\r\nline\r\nends",
    "mixed \r\n\n\r blanks", "many\n\n\n\nnewlines", "    indented code", "x" * 300, "ab" * 150,
    "supercalifragilisticexpialidocious", "Pneumonoultramicroscopicsilicovolcanoconiosis",
    "internationalization tokenization unbelievable", "don't won't can't I'm you're we've they'll she'd it's",
    "DON'T WON'T I'M YOU'RE WE'VE THEY'LL SHE'D IT'S", "O'Neil's 'quoted' words", "rock'n'roll",
    "12345", "3.14159", "1,000,000", "2024-05-06", "+1 (555) 010-9999", "0x1F600", "1e-9", "v1.2.3-beta+7",
    "٣٤٥ Arabic digits ١٢", "½ ¼ ⅔ ² ³", "phone: 555 0199", "9999999999999999999999",
    "naïve café résumé façade coöperate", "Übermensch straße STRASSE", "İstanbul ıi İI", "ΣΑΣ σας ΌΣΟΣ",
    "Ǆ ǅ ǆ ǈ", "ﬁ ﬂ ﬀ ligatures", "ｆｕｌｌｗｉｄｔｈ　ｔｅｘｔ", "ℌℑℜ ℕ ℤ", "①②③ ⓐⓑⓒ", "Ⓐ Ⓩ circled",
    "e\u0301 vs \u00e9", "\u0301 lone combining mark", "a\u0300\u0301\u0302\u0303 stacked marks", "\u0308\u0308",
    "Z\u0335\u0321a\u0336\u0322l\u0337\u0323g\u0338o\u0324", "o\u0328\u0304 ǭ",
    "日本語のテキスト", "中文分词测试，标点符号。", "한국어 텍스트입니다", "ひらがな カタカナ 漢字",
    "我爱北京天安门", "𠀀𠀁 CJK extension B", "混合 mixed 文本 text", "今日は、世界！",
    "مرحبا بالعالم", "السلام عليكم ورحمة الله", "עברית טקסט", "Привет, мир!", "Ελληνικά κείμενα",
    "हिन्दी पाठ", "ภาษาไทย", "ქართული", "Tiếng Việt có dấu", "አማርኛ", "ᚠᚢᚦᚨᚱᚲ",
    "😀", "😀😃😄", "👍🏽", "👨‍👩‍👧‍👦 family", "🏳️‍🌈 flag", "🇩🇪🇫🇷 flags", "❤️ red heart", "1️⃣ keycap",
    "emoji😀inside😃words", "🧑🏿‍🚀 astronaut", "☺︎ text style ☺️ emoji style",
    "\u200b zero width space", "a\u200cb\u200dc", "\u00a0nbsp\u00a0", "\u2028line sep\u2029para sep",
    "\u3000ideographic space", "\ufeffBOM at start", "soft\u00adhyphen", "\u202eRLO override",
    "\x00", "NUL\x00inside", "\x01\x02\x03 control", "\x7f delete", "\x1b[31mANSI\x1b[0m", "bell\x07",
    "\ufffd replacement", "\uffff noncharacter", "\ue000 private use",
    "<|im_start|>user\nHi<|im_end|>", "text <|endoftext|> more", "<|im_start|><|im_end|>",
    "<bos><eos>", "<start_of_turn>user\nhello<end_of_turn>", "<pad> padded", "<unk>", "<mask>",
    "[CLS] [SEP] [MASK] [PAD] [UNK]", "a [MASK] b", "a   [MASK]   b", "[MASK]", "x[MASK]y",
    "<s> sentence </s>", "<sep>", "a <sep> b", "a<sep>b", "a  <sep>  b",
    "<|startoftext|>hi<|endoftext|>", "<|image_pad|><|vision_start|>", "<think>reasoning</think>",
    "ing", "sing", "ing sing ing", "singing", "ing_", "_ing", "ing.", "(ing)", "éing", "ingé",
    "hello world", "Hello World", "say hello world!", "<eot>", "end <eot>   after", "über Über ÜBER",
    "half<|im_start|", "<|im_start", "<<|im_end|>>", "<|im_end|><|im_end|>", "<<bos>>",
    "https://example.com/path?query=1&x=2#frag", "user@example.com", "C:\\Users\\name\\file.txt",
    "/usr/local/bin/env", "def f(x):\n    return x * 2\n", "for (int i = 0; i < n; ++i) { sum += a[i]; }",
    "SELECT * FROM t WHERE a = 'b';", "<html><body class=\"x\">Hi</body></html>", "{\"key\": [1, 2.5, null]}",
    "#hashtag @mention $cash %percent ^caret &amp *star", "!!!???...,,,;;;:::", "----====____", "…—–“”‘’«»",
    "a-b-c", "the-final--countdown", "x,y;z,,w;;v", "a1b2c3", "abc123def456", "123abc", "a - b", "--a--",
    "word-", "-word", "1-2", ",,", ";,", "a,;b",
    "Mr. Smith went to Washington.", "e.g. i.e. etc.", "U.S.A. U.K.", "It's 5 o'clock.",
    "The quick brown fox jumps over the lazy dog.", "THE QUICK BROWN FOX", "tHe QuIcK bRoWn",
    "Tokenizers split text into words, then into pieces; the pieces become ids.",
    "playing player players replay unbelievable", "Running, jumped, played",
    "    ", "\t\t\t", " \t \n ", "\n\n", "\r", "\r\r\n\n", "a\n", "\na", " a", "a ", "  a  ",
    "a\u00a0b", "a\u2009b thin space", "a\u3000b",
    "▁ already metaspace ▁▁", "▁hello", "Ġ gpt2 space char", "Ċ newline char", "</w> suffix text", "##prefix",
    "<0x41> byte token text", "<0xFF>", "\\u0041 escaped", "\\n literal backslash n",
]


def generated():
    rng = random.Random(20241215)
    pieces = ["the", "The", " ", "  ", "\n", "\t", "é", "e\u0301", "日本", "😀", "👍🏽", "'s", "'ll", "123", "4",
              "-", ",", ".", "!", "?", "مرحبا", "Привет", "<|im_start|>", "<bos>", "[MASK]", "<sep>", "ing",
              "hello world", "\r\n", "\u200d", "\x00", "ß", "İ", "Σ", "ﬁ", "token", "izer", "play", "ed"]
    out = []
    for _ in range(170):
        n = rng.randint(1, 12)
        out.append("".join(rng.choice(pieces) for _ in range(n)))
    # Long inputs: truncation and long-word paths.
    out.append(" ".join(["word"] * 700))
    out.append("lorem ipsum dolor sit amet " * 60)
    out.append("日本語" * 200)
    out.append("😀" * 100)
    out.append("a" * 2000)
    return out


def main():
    corpus = list(dict.fromkeys(BASE + generated()))
    with open(OUT, "w", encoding="utf-8") as f:
        json.dump(corpus, f, ensure_ascii=True, indent=0)
        f.write("\n")
    print(len(corpus), "texts")


if __name__ == "__main__":
    main()
