#!/usr/bin/python3
"""Checks that `vandu search` ranks multi-word queries exactly as the
full-text statement does, on a large and varied vault.

Usage: search_order_check.py VANDU_EXE [--items N] [--queries Q] [--limit L] [--keep DIR]

The vault mixes what real vaults hold: Zipf-distributed prose of many
lengths, titles and notes, tags, exact copies of earlier items (a clipboard
keeps many), and import batches whose items share one creation second. For
Q random queries of two to four words (prefixes included), vandu's page is
compared with the statement

  ... WHERE vandus_fts MATCH ? ORDER BY bm25(vandus_fts, 10.0, 5.0), r.created_at DESC

run by Python's sqlite3 on the same file. That statement leaves the order
of rows equal in rank and creation second open; vandu orders them by uid,
newest first. The script reports, per query, whether the pages are equal,
equal once such ties are set aside, or different in rank order (a fault).
"""
import argparse
import os
import random
import sqlite3
import subprocess
import sys
import tempfile

import search_bench

START = 1_600_000_000
SPAN = 3 * 365 * 86400


def build_vault(path, items, seed=11):
    rng = random.Random(seed)
    words, weights = search_bench.vocabulary(rng)
    cumulative, total = [], 0.0
    for weight in weights:
        total += weight
        cumulative.append(total)
    db = sqlite3.connect(path)
    db.executescript("""
        CREATE TABLE vandus (uid TEXT NOT NULL UNIQUE, created_at INTEGER, updated_at INTEGER, kind TEXT,
          source TEXT, promoted INTEGER, byte_size INTEGER, device TEXT, mime TEXT, filename TEXT,
          blob_key TEXT, content_hash INTEGER, have_blob INTEGER DEFAULT 0, tags TEXT, user_tags TEXT,
          title TEXT, note TEXT, content TEXT, preview TEXT, attachments TEXT, rich TEXT);
        CREATE VIRTUAL TABLE vandus_fts USING fts5(uid UNINDEXED, body, tags);
        CREATE VIRTUAL TABLE vandus_tri USING fts5(uid UNINDEXED, body, tokenize='trigram');
        CREATE TABLE pending_ops (uid TEXT NOT NULL, op TEXT NOT NULL, queued_at INTEGER NOT NULL,
          UNIQUE(uid, op));
        CREATE INDEX vandus_created_at ON vandus(created_at);
    """)
    rows, fts, tri, earlier = [], [], [], []
    created = START
    batch_left = 0
    for i in range(items):
        uid = "0190%04x-%04x-7%03x-8000-%012x" % (i >> 16, i & 0xFFFF, i % 4096, rng.getrandbits(48))
        if batch_left > 0:
            batch_left -= 1  # an import: the same second as the item before
        elif rng.random() < 0.02:
            batch_left = rng.randint(5, 200)
            created = START + rng.randrange(SPAN)
        else:
            created = START + rng.randrange(SPAN)
        if batch_left > 0 and earlier and rng.random() < 0.3:
            content, title = earlier[-1]  # an import that repeats its line
        elif earlier and rng.random() < 0.08:
            content, title = rng.choice(earlier)  # a copy of an earlier item
        else:
            length = int(rng.lognormvariate(3.5, 1.3)) + 1
            content = search_bench.sentence(rng, words, cumulative, length)
            title = (search_bench.sentence(rng, words, cumulative, rng.randint(1, 8)).capitalize()
                     if rng.random() < 0.6 else None)
            earlier.append((content, title))
        note = search_bench.sentence(rng, words, cumulative, rng.randint(2, 12)) if rng.random() < 0.1 else None
        user_tags = rng.sample(search_bench.TAGS, rng.choice([0, 0, 1, 1, 2, 3]))
        machine_tags = rng.sample(search_bench.MACHINE_TAGS, rng.choice([0, 1, 1, 2]))
        preview = content[:200]
        json_list = lambda tags: "[" + ",".join('"%s"' % t for t in tags) + "]"
        rows.append((uid, created, created, "string", "clipboard", 0, len(content), None, None, None, None, None,
                     0, json_list(machine_tags), json_list(user_tags), title, note, content, preview, None, None))
        body = " ".join(x for x in (content, title, preview, note) if x is not None)
        tag_text = " ".join(machine_tags + user_tags)
        fts.append((uid, body, tag_text))
        tri.append((uid, body + " " + tag_text))
    db.executemany("INSERT INTO vandus VALUES (%s)" % ",".join("?" * 21), rows)
    db.executemany("INSERT INTO vandus_fts (uid, body, tags) VALUES (?,?,?)", fts)
    db.executemany("INSERT INTO vandus_tri (uid, body) VALUES (?,?)", tri)
    db.commit()
    db.close()


STATEMENT = ("SELECT r.uid, bm25(vandus_fts, 10.0, 5.0), r.created_at FROM vandus_fts JOIN vandus r "
             "ON r.uid = vandus_fts.uid WHERE vandus_fts MATCH ? "
             "ORDER BY bm25(vandus_fts, 10.0, 5.0), r.created_at DESC")


def queries(count, seed=5):
    rng = random.Random(seed)
    words, weights = search_bench.vocabulary(random.Random(11))
    cumulative, total = [], 0.0
    for weight in weights[:3000]:
        total += weight
        cumulative.append(total)
    out = []
    while len(out) < count:
        picked = rng.choices(words[:3000], cum_weights=cumulative, k=rng.randint(2, 4))
        picked = [w[:rng.randint(2, len(w))] if len(w) > 2 and rng.random() < 0.3 else w for w in picked]
        out.append(" ".join(picked))
    return out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("vandu")
    parser.add_argument("--items", type=int, default=60_000)
    parser.add_argument("--queries", type=int, default=40)
    parser.add_argument("--limit", type=int, default=50)
    parser.add_argument("--keep")
    args = parser.parse_args()

    folder = args.keep or tempfile.mkdtemp(prefix="vandu-order-")
    app = os.path.join(folder, "app")
    os.makedirs(app, exist_ok=True)
    db_path = os.path.join(app, "vandus.db")
    if not os.path.exists(db_path):
        build_vault(db_path, args.items)
    env = dict(os.environ, VANDU_APP_DIR=app, HOME=folder)
    env.pop("XDG_CONFIG_HOME", None)
    db = sqlite3.connect(db_path)

    equal = tie_only = different = 0
    for query in queries(args.queries):
        match = " ".join('"%s"*' % w for w in query.split())
        expected = db.execute(STATEMENT, (match,)).fetchall()
        got = subprocess.run([args.vandu, "-q", "search", "--limit", str(args.limit), "--", query], env=env,
                             capture_output=True, text=True, check=True).stdout.split()
        page = expected[:args.limit]
        if [row[0] for row in page] == got:
            equal += 1
            verdict = "equal"
        else:
            # Rows of one rank and one second may come in any order: compare
            # the pages as sequences of (rank, second) groups.
            key = {row[0]: (row[1], row[2]) for row in expected}
            same_groups = [key.get(uid) for uid in got] == [(row[1], row[2]) for row in page]
            boundary = page[-1][1:] if page else None
            # A group cut by the page's end may show different members.
            inside = [uid for uid in got if key.get(uid) != boundary]
            same_members = sorted(inside) == sorted(row[0] for row in page if row[1:] != boundary)
            if same_groups and same_members:
                tie_only += 1
                verdict = "ties only"
            else:
                different += 1
                verdict = "DIFFERENT"
        print("%-40s %6d rows  %s" % (query, len(expected), verdict))
    print("equal %d, differing only inside ties %d, different %d (of %d)" %
          (equal, tie_only, different, args.queries))
    sys.exit(1 if different else 0)


if __name__ == "__main__":
    main()
