#!/usr/bin/env python3
"""Cuts a benchmark corpus of clipboard-sized items from files that every
Debian machine has, one folder per category, deterministically: files are
taken in sorted order at a fixed stride, and every cut position and length
comes from a seeded generator.

    real_corpus.py OUT_DIR

Categories: licence and copyright texts (split into all-ASCII ones and ones
with any non-ASCII character, so the two can be compared), C headers, Python
and JavaScript sources, package JSON, logs, translated messages of several
scripts, and secrets placed in the context of real text. Prints one line per
category with its item count and size."""
import glob
import os
import random
import struct
import sys

SEED = 20261215
ITEMS_PER_CATEGORY = 90
MIN_PIECE = 300
MAX_PIECE = 12000
MAX_LICENCE_PIECE = 30000

# Translations whose languages cover Latin with accents, Cyrillic, Greek,
# CJK, Arabic, Hebrew, Devanagari and Thai.
LOCALES = ["de", "fr", "es", "pl", "cs", "tr", "vi", "ru", "uk", "bg", "el", "zh_CN", "zh_TW", "ja", "ko",
           "ar", "fa", "he", "hi", "th"]


def files_under(roots, suffix):
    found = []
    for root in roots:
        for directory, _, names in os.walk(root):
            found.extend(os.path.join(directory, n) for n in names if n.endswith(suffix))
    return found


def read_text(path):
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError:
        return None
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError:
        return None


def stride_pick(paths, count):
    """count paths spread evenly over the sorted list."""
    paths = sorted(set(paths))
    if len(paths) <= count:
        return paths
    step = len(paths) / count
    return [paths[int(i * step)] for i in range(count)]


def cut(text, rng, max_piece):
    """A piece of the text that starts and ends at a line boundary."""
    if len(text) <= max_piece:
        return text
    length = rng.randint(MIN_PIECE, max_piece)
    start = rng.randint(0, len(text) - length)
    start = text.rfind("\n", 0, start) + 1
    end = text.find("\n", start + length)
    return text[start:] if end < 0 else text[start:end + 1]


def pieces_from(paths, rng, count, max_piece, accept=lambda t: True):
    """count pieces; several from each file when there are few files (logs)."""
    out = []
    picked = stride_pick(paths, count * 3)
    cuts = max(1, -(-count // max(1, len(picked))))
    for path in picked:
        text = read_text(path)
        if text is None or not text.strip():
            continue
        for _ in range(cuts):
            piece = cut(text, rng, max_piece)
            if piece.strip() and accept(piece):
                out.append(piece)
            if len(out) == count:
                return out
    return out


def mo_messages(path):
    """The translated messages of a compiled gettext catalogue."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 28:
        return []
    magic = struct.unpack("<I", data[:4])[0]
    order = "<" if magic == 0x950412DE else ">"
    _, count, _, table = struct.unpack(order + "4I", data[4:20])
    messages = []
    for i in range(1, count):  # entry 0 is the catalogue header
        length, offset = struct.unpack(order + "2I", data[table + 8 * i:table + 8 * i + 8])
        try:
            messages.append(data[offset:offset + length].decode("utf-8").replace("\0", "\n"))
        except UnicodeDecodeError:
            return []
    return messages


def locale_pieces(rng, count):
    out = []
    per_locale = max(1, count // len(LOCALES))
    for locale in LOCALES:
        catalogues = sorted(glob.glob(f"/usr/share/locale/{locale}/LC_MESSAGES/*.mo"))
        taken = 0
        for path in stride_pick(catalogues, per_locale * 2):
            messages = mo_messages(path)
            if len(messages) < 5:
                continue
            start = rng.randrange(len(messages))
            piece = "\n".join(messages[start:start + rng.randint(5, 60)])
            if piece.strip():
                out.append(piece)
                taken += 1
            if taken == per_locale:
                break
    return out[:count]


ALPHANUMERIC = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"


def made_up(rng, alphabet, n):
    return "".join(rng.choice(alphabet) for _ in range(n))


def secret_line(rng):
    """One made-up credential in a line as people paste them."""
    upper_digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567"
    forms = [
        lambda: f"aws_access_key_id = AKIA{made_up(rng, upper_digits, 16)}\n",
        lambda: f"export GITHUB_TOKEN=ghp_{made_up(rng, ALPHANUMERIC, 36)}\n",
        lambda: f"SLACK_BOT_TOKEN=xoxb-{made_up(rng, '0123456789', 12)}-{made_up(rng, '0123456789', 12)}-"
                f"{made_up(rng, ALPHANUMERIC, 24)}\n",
        lambda: f'    "api_key": "{made_up(rng, ALPHANUMERIC, 32)}",\n',
        lambda: f"password: {made_up(rng, ALPHANUMERIC, 18)}\n",
        lambda: "-----BEGIN RSA PRIVATE KEY-----\n" +
                "".join(made_up(rng, ALPHANUMERIC + "+/", 64) + "\n" for _ in range(6)) +
                "-----END RSA PRIVATE KEY-----\n",
        lambda: f"STRIPE_SECRET=sk_live_{made_up(rng, ALPHANUMERIC, 24)}\n",
        lambda: f"Authorization: Bearer eyJ{made_up(rng, ALPHANUMERIC, 20)}.eyJ{made_up(rng, ALPHANUMERIC, 40)}."
                f"{made_up(rng, ALPHANUMERIC, 43)}\n",
    ]
    return rng.choice(forms)()


def secret_pieces(context_lists, rng, count):
    """Secrets in the context of each given category in turn."""
    out = []
    for i in range(count):
        contexts = context_lists[i % len(context_lists)]
        text = contexts[(i // len(context_lists)) % len(contexts)]
        lines = text.splitlines(keepends=True)[:rng.randint(5, 40)]
        lines.insert(rng.randint(0, len(lines)), secret_line(rng))
        out.append("".join(lines))
    return out


def is_ascii(text):
    return all(ord(c) < 128 for c in text)


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    out_dir = sys.argv[1]
    rng = random.Random(SEED)
    licences = glob.glob("/usr/share/common-licenses/*") + glob.glob("/usr/share/doc/*/copyright")
    python = files_under(glob.glob("/usr/lib/python3*"), ".py")
    javascript = files_under(["/usr/share/javascript", "/usr/lib/node_modules"], ".js")
    json_files = files_under(["/usr/lib/node_modules", "/usr/share/doc", "/usr/share/javascript"], ".json")
    logs = glob.glob("/var/log/*.log") + glob.glob("/var/log/apt/*.log")

    categories = {
        "licence_ascii": pieces_from(licences, rng, ITEMS_PER_CATEGORY, MAX_LICENCE_PIECE, is_ascii),
        "licence_non_ascii": pieces_from(licences, rng, ITEMS_PER_CATEGORY, MAX_LICENCE_PIECE,
                                         lambda t: not is_ascii(t)),
        "c_header": pieces_from(files_under(["/usr/include"], ".h"), rng, ITEMS_PER_CATEGORY,
                                MAX_PIECE),
        "python": pieces_from(python, rng, ITEMS_PER_CATEGORY, MAX_PIECE),
        "javascript": pieces_from(javascript, rng, ITEMS_PER_CATEGORY, MAX_PIECE),
        "json": pieces_from(json_files, rng, ITEMS_PER_CATEGORY, MAX_PIECE),
        "log": pieces_from(logs, rng, ITEMS_PER_CATEGORY, MAX_PIECE),
        "locale": locale_pieces(rng, ITEMS_PER_CATEGORY),
    }
    contexts = [categories[name] for name in ("python", "json", "log", "locale", "licence_non_ascii")]
    categories["secrets"] = secret_pieces(contexts, rng, ITEMS_PER_CATEGORY)

    for name, items in categories.items():
        folder = os.path.join(out_dir, name)
        os.makedirs(folder, exist_ok=True)
        for i, text in enumerate(items):
            with open(os.path.join(folder, f"{i:04d}.txt"), "w", encoding="utf-8") as f:
                f.write(text)
        size = sum(len(t.encode("utf-8")) for t in items)
        non_ascii = sum(1 for t in items if not is_ascii(t))
        print(f"{name:>18}: {len(items):4d} items {size:9d} bytes, {non_ascii} with non-ASCII characters")
    return 0


if __name__ == "__main__":
    sys.exit(main())
