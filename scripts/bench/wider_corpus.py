#!/usr/bin/env python3
"""Cuts further benchmark categories, beside those of real_corpus.py, from
files of this machine and realistic generated data, one folder per category,
deterministically (files in sorted order at a fixed stride, cuts from a
seeded generator):

    wider_corpus.py OUT_DIR

Categories: code in PHP, Tcl and Go; INI, TOML and systemd or desktop
units; SVG drawings (numbers in long runs); patches and diffs; texts in many
scripts; e-mails with their headers, quoted replies and signatures; JSON
log lines; subtitles; and short clipboard items of one to three lines cut
from all of those and from the files real_corpus.py reads, which pay the
fixed cost of a text on every few bytes. Prints one line per category with
its item count and size."""
import json
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from real_corpus import files_under, pieces_from, read_text  # noqa: E402

SEED = 20261216
ITEMS_PER_CATEGORY = 90
MAX_PIECE = 12000
SHORT_ITEMS = 1500
SHORT_MAX_BYTES = 300

FIRST_NAMES = ["Anna", "Jonas", "Mei", "Olga", "Rahul", "Fatima", "Lucas", "Sofia", "Kenji", "Amara", "Pierre",
               "Zofia", "Diego", "Ingrid", "Omar", "Chloe"]
LAST_NAMES = ["Keller", "Nguyen", "Ivanova", "Sharma", "Haddad", "Martin", "Rossi", "Tanaka", "Okafor", "Dubois",
              "Kowalska", "Garcia", "Larsen", "Said", "Moreau", "Weber"]
DOMAINS = ["example.com", "example.org", "mail.example.net", "corp.example.de", "uni.example.edu"]
LEVELS = ["debug", "info", "info", "info", "warn", "error"]
SERVICES = ["api", "billing", "auth", "search", "worker", "gateway"]


def doc_paragraphs():
    """Paragraphs of English prose from package documentation."""
    paragraphs = []
    for path in sorted(files_under(["/usr/share/doc"], "README"))[:400]:
        text = read_text(path)
        if text:
            paragraphs.extend(p.strip() for p in text.split("\n\n") if 80 <= len(p.strip()) <= 1200)
    return paragraphs


def is_utf8_text(piece):
    return "\0" not in piece


def scripts_pieces(rng, count):
    """Texts in many scripts: the UTF-8 samples of chardet's tests and the
    translated manuals, where the machine has them."""
    roots = [r for r in ["/usr/lib/google-cloud-sdk/platform/gsutil/third_party/chardet/tests", "/usr/share/man"]
             if os.path.isdir(r)]
    paths = [p for p in files_under(roots, "") if "utf-8" in p.lower() or "/man/" in p and ".UTF-8" in p]
    return pieces_from(paths, rng, count, MAX_PIECE, accept=lambda t: any(ord(c) > 0x7F for c in t))


def person(rng):
    first, last = rng.choice(FIRST_NAMES), rng.choice(LAST_NAMES)
    return first, last, f"{first.lower()}.{last.lower()}@{rng.choice(DOMAINS)}"


def email(rng, paragraphs):
    (fa, la, from_addr), (ta, lt, to_addr) = person(rng), person(rng)
    day = rng.randint(1, 28)
    stamp = f"{['Mon', 'Tue', 'Wed', 'Thu', 'Fri'][day % 5]}, {day} Mar 2026 {rng.randint(7, 22):02d}:" \
            f"{rng.randint(0, 59):02d}:{rng.randint(0, 59):02d} +0100"
    hops = "".join(
        f"Received: from mx{rng.randint(1, 9)}.{rng.choice(DOMAINS)} "
        f"(mx{rng.randint(1, 9)}.{rng.choice(DOMAINS)} [{rng.randint(10, 220)}.{rng.randint(0, 255)}."
        f"{rng.randint(0, 255)}.{rng.randint(1, 254)}])\n\tby smtp.{rng.choice(DOMAINS)} with ESMTPS id "
        f"{''.join(rng.choice('abcdefghijklmnopqrstuvwxyz0123456789') for _ in range(12))}\n\tfor <{to_addr}>; {stamp}\n"
        for _ in range(rng.randint(1, 3)))
    signature = "".join(rng.choice("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
                        for _ in range(rng.choice([172, 344])))
    dkim = "DKIM-Signature: v=1; a=rsa-sha256; c=relaxed/relaxed; d=" + from_addr.split("@")[1] + \
        "; s=sel1; h=from:to:subject:date;\n\tb=" + "\n\t ".join(signature[i:i + 70] for i in range(0, len(signature), 70))
    body = "\n\n".join(rng.sample(paragraphs, rng.randint(1, 4)))
    quoted = "\n".join("> " + line for line in rng.choice(paragraphs).splitlines())
    phone = f"+{rng.randint(1, 49)} {rng.randint(100, 999)} {rng.randint(100, 9999)} {rng.randint(1000, 9999)}"
    return (f"{hops}{dkim}\nMessage-ID: <{rng.randint(10**9, 10**10)}.{rng.randint(1000, 9999)}@"
            f"{from_addr.split('@')[1]}>\nDate: {stamp}\nFrom: {fa} {la} <{from_addr}>\nTo: {ta} {lt} <{to_addr}>\n"
            f"Subject: Re: {rng.choice(paragraphs)[:50].strip()}\nMIME-Version: 1.0\n"
            f"Content-Type: text/plain; charset=utf-8\n\nHi {ta},\n\n{body}\n\nOn {stamp}, {ta} {lt} wrote:\n"
            f"{quoted}\n\n-- \n{fa} {la}\n{phone}\n")


def json_log(rng, lines):
    out = []
    for i in range(lines):
        _, _, who = person(rng)
        entry = {"ts": f"2026-03-{rng.randint(1, 28):02d}T{rng.randint(0, 23):02d}:{rng.randint(0, 59):02d}:"
                       f"{rng.randint(0, 59):02d}.{rng.randint(0, 999):03d}Z",
                 "level": rng.choice(LEVELS), "service": rng.choice(SERVICES),
                 "request_id": "%08x-%04x-4%03x-a%03x-%012x" % (rng.getrandbits(32), rng.getrandbits(16),
                                                                  rng.getrandbits(12), rng.getrandbits(12),
                                                                  rng.getrandbits(48)),
                 "msg": rng.choice(["request served", "cache miss", "retrying upstream", "user signed in",
                                    "payment declined", "slow query", "token refreshed"]),
                 "duration_ms": round(rng.uniform(0.2, 900.0), 2),
                 "client_ip": f"{rng.randint(1, 223)}.{rng.randint(0, 255)}.{rng.randint(0, 255)}.{rng.randint(1, 254)}"}
        if rng.random() < 0.4:
            entry["user"] = who
        if rng.random() < 0.2:
            entry["path"] = f"/v1/{rng.choice(SERVICES)}/{rng.randint(1, 99999)}"
        out.append(json.dumps(entry))
    return "\n".join(out) + "\n"


def subtitles(rng, paragraphs, cues):
    out = []
    at = rng.randint(0, 600) * 1000
    sentences = [s.strip() for p in rng.sample(paragraphs, 6) for s in p.replace("\n", " ").split(". ") if s.strip()]
    for n in range(1, cues + 1):
        length = rng.randint(1200, 4800)

        def clock(ms):
            return f"{ms // 3600000:02d}:{ms // 60000 % 60:02d}:{ms // 1000 % 60:02d},{ms % 1000:03d}"
        text = sentences[n % len(sentences)]
        words = text.split()
        half = len(words) // 2
        text = " ".join(words[:half]) + ("\n" + " ".join(words[half:]) if len(words) > 8 else " " + " ".join(words[half:]))
        out.append(f"{n}\n{clock(at)} --> {clock(at + length)}\n{text.strip()}\n")
        at += length + rng.randint(100, 900)
    return "\n".join(out)


def short_items(rng, sources, count):
    """One to three lines of at most SHORT_MAX_BYTES from the texts given."""
    out = []
    while len(out) < count:
        text = rng.choice(sources)
        lines = text.splitlines()
        if not lines:
            continue
        start = rng.randrange(len(lines))
        piece = "\n".join(lines[start:start + rng.choice([1, 1, 1, 2, 3])]).strip()
        if 4 <= len(piece.encode("utf-8")) <= SHORT_MAX_BYTES:
            out.append(piece + ("\n" if rng.random() < 0.3 else ""))
    return out


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    out_dir = sys.argv[1]
    rng = random.Random(SEED)
    paragraphs = doc_paragraphs()
    unit_suffixes = [".ini", ".toml", ".service", ".desktop", ".socket", ".timer"]
    categories = {
        "php": pieces_from(files_under(["/usr/lib", "/usr/share"], ".php"), rng, ITEMS_PER_CATEGORY, MAX_PIECE),
        "tcl": pieces_from(files_under(["/usr/share", "/usr/lib"], ".tcl"), rng, ITEMS_PER_CATEGORY, MAX_PIECE),
        "go": pieces_from(files_under(["/usr/share", "/usr/lib"], ".go"), rng, ITEMS_PER_CATEGORY, MAX_PIECE),
        "ini_toml_units": pieces_from([p for s in unit_suffixes for p in files_under(["/usr", "/etc"], s)], rng,
                                      ITEMS_PER_CATEGORY, MAX_PIECE),
        "svg": pieces_from(files_under(["/usr/share"], ".svg"), rng, ITEMS_PER_CATEGORY, MAX_PIECE),
        "patch": pieces_from(files_under(["/usr", "/root/.pyenv/plugins"], ".patch")
                             + files_under(["/usr", "/root/.pyenv/plugins"], ".diff"), rng, ITEMS_PER_CATEGORY,
                             MAX_PIECE),
        "scripts": scripts_pieces(rng, ITEMS_PER_CATEGORY),
        "email": [email(rng, paragraphs) for _ in range(ITEMS_PER_CATEGORY)],
        "json_log": [json_log(rng, rng.randint(5, 60)) for _ in range(ITEMS_PER_CATEGORY)],
        "subtitles": [subtitles(rng, paragraphs, rng.randint(10, 80)) for _ in range(ITEMS_PER_CATEGORY)],
    }
    sources = [t for items in categories.values() for t in items]
    for real in ["/etc", "/usr/share/doc", "/usr/include"]:
        sources += pieces_from(files_under([real], ""), rng, 200, MAX_PIECE, accept=is_utf8_text)
    categories["short_items"] = short_items(rng, sources, SHORT_ITEMS)
    for name, items in categories.items():
        folder = os.path.join(out_dir, name)
        os.makedirs(folder, exist_ok=True)
        size = 0
        for i, text in enumerate(items):
            data = text.encode("utf-8")
            size += len(data)
            with open(os.path.join(folder, f"{i:04d}.txt"), "wb") as f:
                f.write(data)
        print(f"{name:16} {len(items):5} items {size:9} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
