#!/usr/bin/python3
"""Checks that `vandu search` ranks multi-word queries exactly as the
full-text statement does, on a large and varied vault.

Usage: search_order_check.py VANDU_EXE [--items N] [--queries Q] [--limit L] [--keep DIR] [--forms]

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

With --forms, a tenth of the items also hold a word with marks (Greek,
Cyrillic, Vietnamese, Latin), some stored composed and some decomposed, and
every query holds one such word, typed in either form. Where the index's
tokenizer holds the two forms as different words, the statement's match
asks for the word as ("typed"* OR "other form"*), joined to the other words
by AND, as vandu does; bm25 sums over the phrases, so the order must still
be the statement's.
"""
import argparse
import os
import random
import sqlite3
import subprocess
import sys
import tempfile
import unicodedata

import vault_bench

STATEMENT = ("SELECT r.uid, bm25(vandus_fts, 10.0, 5.0), r.created_at FROM vandus_fts JOIN vandus r "
             "ON r.uid = vandus_fts.uid WHERE vandus_fts MATCH ? "
             "ORDER BY bm25(vandus_fts, 10.0, 5.0), r.created_at DESC")


def queries(count, seed=5):
    rng = random.Random(seed)
    words, weights = vault_bench.vocabulary(random.Random(11))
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


# Words with marks that unicode61 folds alike in both forms (Latin) and
# that it does not (Greek, Cyrillic, a Vietnamese letter with two marks).
MARKED_WORDS = ["café", "zürich", "ἄλφα", "άνθρωπος", "йогурт", "ёлка", "tiếng", "việt"]


def add_marked_items(db, seed=3):
    """Gives a tenth of the items one marked word, composed or decomposed,
    in their content and in both index rows."""
    if db.execute("SELECT count(*) FROM vandus_fts WHERE vandus_fts MATCH ?", ('"ἄλφα"',)).fetchone()[0]:
        return  # a kept vault that has them already
    rng = random.Random(seed)
    rows = db.execute("SELECT rowid, uid FROM vandus ORDER BY rowid").fetchall()
    # The index rows by uid (the first column of each content table).
    index_rows = {table: dict(db.execute(f"SELECT c0, id FROM {table}_content"))
                  for table in ("vandus_fts", "vandus_tri")}
    for rowid, uid in rows[::10]:
        word = unicodedata.normalize(rng.choice(["NFC", "NFD"]), rng.choice(MARKED_WORDS))
        db.execute("UPDATE vandus SET content = content || ' ' || ? WHERE rowid = ?", (word, rowid))
        for table, by_uid in index_rows.items():
            db.execute(f"UPDATE {table} SET body = body || ' ' || ? WHERE rowid = ?", (word, by_uid[uid]))
    db.commit()


def alike_in_index(db, word):
    """Whether the word index's tokenizer holds both forms of `word` as the same words."""
    declaration = db.execute("SELECT sql FROM sqlite_schema WHERE name = 'vandus_fts'").fetchone()[0]
    probe = sqlite3.connect(":memory:")
    probe.execute(declaration.replace("vandus_fts", "probe", 1))
    probe.execute("INSERT INTO probe (body) VALUES (?)", (unicodedata.normalize("NFC", word),))
    decomposed = unicodedata.normalize("NFD", word)
    return probe.execute("SELECT count(*) FROM probe WHERE probe MATCH ?", ('"%s"' % decomposed,)).fetchone()[0] == 1


def word_match(db, word):
    """What vandu asks the word index for one query word."""
    typed = '"%s"*' % word
    if unicodedata.normalize("NFC", word) == unicodedata.normalize("NFD", word) or alike_in_index(db, word):
        return typed
    other = unicodedata.normalize("NFC" if unicodedata.is_normalized("NFD", word) else "NFD", word)
    return '(%s OR "%s"*)' % (typed, other)


def with_marked_words(plain, seed=9):
    """Each query's first two words and one marked word, in either form, somewhere among them."""
    rng = random.Random(seed)
    out = []
    for query in plain:
        words = query.split()[:2]
        words.insert(rng.randrange(len(words) + 1),
                     unicodedata.normalize(rng.choice(["NFC", "NFD"]), rng.choice(MARKED_WORDS)))
        out.append(" ".join(words))
    return out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("vandu")
    parser.add_argument("--items", type=int, default=60_000)
    parser.add_argument("--queries", type=int, default=40)
    parser.add_argument("--limit", type=int, default=50)
    parser.add_argument("--keep")
    parser.add_argument("--forms", action="store_true")
    args = parser.parse_args()

    folder = args.keep or tempfile.mkdtemp(prefix="vandu-order-")
    app = os.path.join(folder, "app")
    os.makedirs(app, exist_ok=True)
    db_path = os.path.join(app, "vandus.db")
    if not os.path.exists(db_path):
        vault_bench.build_zipf_vault(db_path, args.items, profile=vault_bench.VARIED_PROFILE, seed=11)
    env = dict(os.environ, VANDU_APP_DIR=app, HOME=folder)
    env.pop("XDG_CONFIG_HOME", None)
    db = sqlite3.connect(db_path)
    checked = queries(args.queries)
    if args.forms:
        add_marked_items(db)
        checked = with_marked_words(checked)

    equal = tie_only = different = 0
    for query in checked:
        words = [word_match(db, w) for w in query.split()]
        # FTS5 joins a group in parentheses by an explicit AND only, as vandu writes it.
        match = (" AND " if any(w.startswith("(") for w in words) else " ").join(words)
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
