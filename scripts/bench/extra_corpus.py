#!/usr/bin/env python3
"""Cuts a second benchmark corpus, of kinds of text that real_corpus.py does
not have, from files of this Debian machine and from realistic generated
data, one folder per category, deterministically (files in sorted order at a
fixed stride, cuts and generated values from a seeded generator). It checks
that a fast path tuned on the first corpus did not just move the slow path
to texts it never saw.

    extra_corpus.py OUT_DIR

Categories cut from real files: Vim script, CMake, patches and diffs, TOML,
SQL files, Tcl, systemd units (INI), package checksum lists (hexadecimal
digests and paths), X11 compose tables (symbols and characters of many
scripts), PEM certificates and Python's own tests of text in many scripts.
Generated from real text: e-mails with headers, quoted replies and
signatures, JSON log lines, subtitles, Dockerfiles and CI workflows, and
Java and Go sources written from a table of real library names. Prints one
line per category with its item count and size."""
import glob
import json
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from real_corpus import (CITIES, DOMAINS, ITEMS_PER_CATEGORY, MAX_PIECE, cut, files_under, mo_messages,  # noqa: E402
                         person, phone, pieces_from, read_text, stride_pick, write_categories)

SEED = 20261216
ROOTS_OF_REAL_FILES = ["/usr/share", "/usr/lib", "/etc", "/var/lib/dpkg"]


def real(suffix, roots=None):
    return files_under(roots or ROOTS_OF_REAL_FILES, suffix)


def prose_paragraphs(rng, count):
    """Paragraphs of real prose (package descriptions and licences)."""
    texts = []
    for path in stride_pick(glob.glob("/usr/share/doc/*/copyright") + glob.glob("/usr/share/common-licenses/*"), 200):
        text = read_text(path)
        if text:
            texts.extend(p.strip() for p in text.split("\n\n") if 80 < len(p.strip()) < 1500)
    rng.shuffle(texts)
    return texts[:count]


def log_lines(rng):
    lines = []
    for path in sorted(glob.glob("/var/log/*.log") + glob.glob("/var/log/apt/*.log")):
        text = read_text(path) or ""
        lines.extend(line for line in text.splitlines() if 20 < len(line) < 400)
    if not lines:
        lines = [p.replace("\n", " ")[:200] for p in prose_paragraphs(rng, 200)]
    return lines


def emails(rng, count):
    paragraphs = prose_paragraphs(rng, 600)
    out = []
    for i in range(count):
        (first, last, sender), (to_first, to_last, receiver) = person(rng), person(rng)
        body = "\n\n".join(rng.sample(paragraphs, rng.randint(1, 4)))
        quoted = "\n".join("> " + line for line in rng.choice(paragraphs).splitlines())
        day = rng.randint(1, 28)
        headers = [
            f"Return-Path: <{sender}>",
            f"Received: from mail{rng.randint(1, 9)}.{rng.choice(DOMAINS)} (mail{rng.randint(1, 9)}.{rng.choice(DOMAINS)} "
            f"[{rng.randint(1, 223)}.{rng.randint(0, 255)}.{rng.randint(0, 255)}.{rng.randint(1, 254)}])\n"
            f"\tby mx.{rng.choice(DOMAINS)} with ESMTPS id {rng.getrandbits(40):x}; {day} Mar 2026 10:{day:02d}:00 +0100",
            f"From: {first} {last} <{sender}>",
            f"To: {to_first} {to_last} <{receiver}>",
            f"Subject: Re: {' '.join(rng.choice(paragraphs).split()[:6])}",
            f"Date: Mon, {day} Mar 2026 10:{day:02d}:00 +0100",
            f"Message-ID: <{rng.getrandbits(64):x}.{i}@{rng.choice(DOMAINS)}>",
            "MIME-Version: 1.0",
            "Content-Type: text/plain; charset=utf-8",
            "Content-Transfer-Encoding: 8bit",
        ]
        signature = f"--\n{first} {last}\n{rng.choice(CITIES)}\nTel. {phone(rng)}\n{sender}"
        reply = f"On {day} Mar 2026, {to_first} {to_last} wrote:\n{quoted}"
        out.append("\n".join(headers) + "\n\n" + body + "\n\n" + reply + "\n\n" + signature + "\n")
    return out


def json_logs(rng, count):
    lines = log_lines(rng)
    levels = ["debug", "info", "info", "info", "warn", "error"]
    services = ["api", "worker", "scheduler", "auth", "billing", "gateway"]
    out = []
    for _ in range(count):
        records = []
        second = rng.randint(0, 10**6)
        for _ in range(rng.randint(10, 120)):
            second += rng.randint(0, 30)
            record = {
                "ts": f"2026-03-{1 + second // 86400 % 28:02d}T{second // 3600 % 24:02d}:{second // 60 % 60:02d}:"
                      f"{second % 60:02d}.{rng.randint(0, 999):03d}Z",
                "level": rng.choice(levels),
                "service": rng.choice(services),
                "msg": rng.choice(lines),
                "request_id": f"{rng.getrandbits(128):032x}",
                "duration_ms": round(rng.random() * 900, 3),
            }
            if rng.random() < 0.3:
                record["user"] = {"id": rng.randint(1, 10**6), "email": person(rng)[2]}
            if rng.random() < 0.2:
                record["http"] = {"method": rng.choice(["GET", "POST"]), "status": rng.choice([200, 201, 404, 500]),
                                  "path": f"/v1/{rng.choice(services)}/{rng.randint(1, 9999)}"}
            records.append(json.dumps(record, ensure_ascii=rng.random() < 0.5))
        out.append("\n".join(records) + "\n")
    return out


def subtitles(rng, count):
    """SubRip files whose cues are sentences of real text in several scripts."""
    sentences = []
    for path in stride_pick(glob.glob("/usr/share/locale/*/LC_MESSAGES/*.mo"), 300):
        try:
            sentences.extend(m for m in mo_messages(path) if 10 < len(m) < 120 and "\n" not in m)
        except (OSError, ValueError):
            continue
    sentences += [s.strip() for p in prose_paragraphs(rng, 300) for s in p.replace("\n", " ").split(". ")
                  if 10 < len(s) < 120]
    out = []
    for _ in range(count):
        cues, at = [], rng.randint(0, 600_000)
        for n in range(1, rng.randint(20, 150)):
            start, at = at, at + rng.randint(800, 6000)
            stamp = lambda ms: f"{ms // 3600000:02d}:{ms // 60000 % 60:02d}:{ms // 1000 % 60:02d},{ms % 1000:03d}"
            cues.append(f"{n}\n{stamp(start)} --> {stamp(at)}\n{rng.choice(sentences)}\n")
            at += rng.randint(0, 2000)
        out.append("\n".join(cues))
    return out


def package_names():
    text = read_text("/var/lib/dpkg/status") or ""
    return sorted({line[9:] for line in text.splitlines() if line.startswith("Package: ")}) or ["curl", "git"]


def dockerfiles(rng, count):
    packages = package_names()
    bases = ["debian:bookworm-slim", "python:3.12-slim", "node:20-alpine", "golang:1.22", "ubuntu:24.04"]
    out = []
    for i in range(count):
        chosen = rng.sample(packages, rng.randint(3, 15))
        lines = [f"# syntax=docker/dockerfile:1", f"FROM {rng.choice(bases)} AS build",
                 "ARG DEBIAN_FRONTEND=noninteractive",
                 "RUN apt-get update && apt-get install -y --no-install-recommends \\",
                 *[f"      {p} \\" for p in chosen], "    && rm -rf /var/lib/apt/lists/*",
                 f"WORKDIR /src/{rng.choice(packages)}", "COPY . .",
                 f"ENV APP_PORT={rng.randint(1024, 65535)} LOG_LEVEL=info TZ=Europe/Berlin",
                 f"RUN make -j$(nproc) && make install DESTDIR=/out",
                 f"FROM {rng.choice(bases)}", "COPY --from=build /out /",
                 f"HEALTHCHECK CMD curl -fsS http://localhost:{rng.randint(1024, 9999)}/health || exit 1",
                 f"USER {rng.randint(1000, 1999)}:{rng.randint(1000, 1999)}",
                 f'ENTRYPOINT ["/usr/bin/{rng.choice(chosen)}"]']
        workflow = ["name: ci", "on:", "  push:", "    branches: [main]", "jobs:", "  build:",
                    "    runs-on: ubuntu-latest", "    steps:", "      - uses: actions/checkout@v4",
                    f"      - run: sudo apt-get install -y {' '.join(chosen[:4])}",
                    "      - run: make test", "        env:", "          CI: true",
                    "          REGISTRY_TOKEN: ${{ secrets.REGISTRY_TOKEN }}"]
        out.append("\n".join(lines + ([""] + workflow if i % 2 else [])) + "\n")
    return out


JAVA_IMPORTS = ["java.util.List", "java.util.Map", "java.util.HashMap", "java.io.IOException", "java.nio.file.Path",
                "java.time.Instant", "java.util.concurrent.ExecutorService", "java.util.Optional"]
GO_IMPORTS = ["fmt", "os", "io", "net/http", "encoding/json", "context", "time", "strings", "errors"]


def identifiers(rng):
    words = [w for p in prose_paragraphs(rng, 100) for w in p.split() if w.isalpha() and w.isascii() and len(w) > 3]
    return words or ["value", "record", "handler"]


def camel(words):
    return words[0].lower() + "".join(w.capitalize() for w in words[1:])


def java_sources(rng, count):
    words = identifiers(rng)
    out = []
    for _ in range(count):
        name = "".join(w.capitalize() for w in rng.sample(words, 2))
        lines = [f"package org.example.{rng.choice(words).lower()};", ""]
        lines += [f"import {i};" for i in rng.sample(JAVA_IMPORTS, 4)] + ["", f"public class {name} {{"]
        for _ in range(rng.randint(3, 12)):
            field = camel(rng.sample(words, 2))
            lines += [f"    private final String {field};", "",
                      "    @Override",
                      f"    public String {camel(['get'] + rng.sample(words, 1))}(Map<String, Integer> counts) {{",
                      f"        if (counts.containsKey(\"{rng.choice(words).lower()}\")) {{",
                      f"            System.out.println(\"{' '.join(rng.sample(words, 5))}\");",
                      "        }", f"        return {field} + counts.size();", "    }", ""]
        out.append("\n".join(lines + ["}"]) + "\n")
    return out


def go_sources(rng, count):
    words = identifiers(rng)
    out = []
    for _ in range(count):
        lines = [f"package {rng.choice(words).lower()}", "", "import ("]
        lines += [f'\t"{i}"' for i in rng.sample(GO_IMPORTS, 4)] + [")", ""]
        for _ in range(rng.randint(3, 10)):
            fn = camel(rng.sample(words, 2))
            lines += [f"// {fn} {' '.join(rng.sample(words, 8))}.",
                      f"func {fn}(ctx context.Context, items []string) (map[string]int, error) {{",
                      "\tcounts := make(map[string]int)", "\tfor _, item := range items {",
                      "\t\tif item == \"\" {", f"\t\t\treturn nil, fmt.Errorf(\"{' '.join(rng.sample(words, 4))}: %w\", "
                      "errors.New(\"empty\"))", "\t\t}", "\t\tcounts[item]++", "\t}", "\treturn counts, nil", "}", ""]
        out.append("\n".join(lines))
    return out


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    rng = random.Random(SEED)
    n = ITEMS_PER_CATEGORY
    compose = glob.glob("/usr/share/X11/locale/*/Compose")
    certificates = glob.glob("/usr/share/ca-certificates/mozilla/*.crt")
    categories = {
        "vim_script": pieces_from(real(".vim"), rng, n, MAX_PIECE),
        "cmake": pieces_from(real(".cmake"), rng, n, MAX_PIECE),
        "patch": pieces_from(real(".patch", ["/usr", "/root", "/etc"]) + real(".diff", ["/usr", "/root"]), rng, n,
                             MAX_PIECE),
        "toml": pieces_from(real(".toml", ["/usr", "/root/.cargo", "/root/.rustup"]), rng, n, MAX_PIECE),
        "sql_files": pieces_from(real(".sql", ["/usr"]), rng, n, MAX_PIECE),
        "tcl": pieces_from(real(".tcl", ["/usr"]), rng, n, MAX_PIECE),
        "systemd_unit": pieces_from(glob.glob("/lib/systemd/system/*.service") + glob.glob("/lib/systemd/system/*.socket")
                                    + glob.glob("/lib/systemd/system/*.timer"), rng, n, MAX_PIECE),
        "md5sums": pieces_from(glob.glob("/var/lib/dpkg/info/*.md5sums"), rng, n, MAX_PIECE),
        "x11_compose": pieces_from(compose, rng, n, MAX_PIECE),
        "certificates": [cut("".join(read_text(p) or "" for p in stride_pick(certificates, 140)[i::n]), rng, MAX_PIECE)
                         for i in range(n)] if certificates else [],
        "email": emails(rng, n),
        "json_log": json_logs(rng, n),
        "subtitles": subtitles(rng, n),
        "dockerfile": dockerfiles(rng, n),
        "java": java_sources(rng, n),
        "go": go_sources(rng, n),
    }
    categories = {name: [t for t in items if t.strip()] for name, items in categories.items()}
    write_categories(sys.argv[1], categories)
    return 0


if __name__ == "__main__":
    sys.exit(main())
