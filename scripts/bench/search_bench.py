#!/usr/bin/python3
"""Times `vandu search` on a vault of 100,000 items next to the same SQL run
by the sqlite3 command-line shell on the same file.

Usage: search_bench.py VANDU_EXE [--items N] [--runs R] [--keep DIR] [--no-date-index]

Builds the vault once in a temporary folder (or DIR), then runs every query
R times with each program and prints the medians in milliseconds and their
ratio. Both programs are started afresh for every run, so both medians
include process start-up.
"""
import argparse
import os
import statistics
import subprocess
import tempfile
import time

import vault_bench

ITEM_COLUMNS = ("r.uid, r.created_at, r.updated_at, r.kind, r.source, r.promoted, r.byte_size, r.device, "
                "r.mime, r.filename, r.blob_key, r.have_blob, r.tags, r.user_tags, r.title, r.note, "
                "r.content, r.preview, r.attachments")

def fts_sql(terms, tags=(), after=None, before=None, limit=50):
    match = " ".join('"%s"*' % t for t in terms)
    where = "".join(" AND (lower(r.tags) LIKE '%%%s%%' OR lower(r.user_tags) LIKE '%%%s%%')" % (t, t) for t in tags)
    if after is not None:
        where += " AND r.created_at >= %d" % after
    if before is not None:
        where += " AND r.created_at < %d" % before
    return ("SELECT %s FROM vandus_fts JOIN vandus r ON r.uid = vandus_fts.uid WHERE vandus_fts MATCH '%s'%s "
            "ORDER BY bm25(vandus_fts, 10.0, 5.0), r.created_at DESC LIMIT %d OFFSET 0;" %
            (ITEM_COLUMNS, match, where, limit))


def filter_sql(tags=(), after=None, before=None, limit=50):
    clauses = ["(lower(r.tags) LIKE '%%%s%%' OR lower(r.user_tags) LIKE '%%%s%%')" % (t, t) for t in tags]
    if after is not None:
        clauses.append("r.created_at >= %d" % after)
    if before is not None:
        clauses.append("r.created_at < %d" % before)
    where = ("WHERE " + " AND ".join(clauses)) if clauses else ""
    return ("SELECT %s FROM vandus r %s ORDER BY r.created_at DESC LIMIT %d OFFSET 0;" % (ITEM_COLUMNS, where, limit))


AFTER, BEFORE = "2021-06-01", "2022-06-01"
AFTER_S, BEFORE_S = 1622505600, 1654041600

# (label, vandu arguments, equivalent SQL)
QUERIES = [
    ("one content word", ["search", "invoice"], fts_sql(["invoice"])),
    ("one stop word", ["search", "the"], fts_sql(["the"])),
    ("one word, no match", ["search", "qzxvk"], fts_sql(["qzxvk"])),
    ("two words", ["search", "meeting notes"], fts_sql(["meeting", "notes"])),
    ("two words, newest", ["search", "travel hotel", "--sort", "newest"],
     fts_sql(["travel", "hotel"]).replace("bm25(vandus_fts, 10.0, 5.0), r.created_at DESC", "r.created_at DESC")),
    ("word + --tag", ["search", "report", "--tag", "work"], fts_sql(["report"], tags=["work"])),
    ("word + dates", ["search", "budget", "--after", AFTER, "--before", BEFORE],
     fts_sql(["budget"], after=AFTER_S, before=BEFORE_S)),
    ("two words + tag + dates", ["search", "payment receipt", "--tag", "finance", "--after", AFTER],
     fts_sql(["payment", "receipt"], tags=["finance"], after=AFTER_S)),
    ("tag only", ["search", "--tag", "travel"], filter_sql(tags=["travel"])),
    ("unicode tag only", ["search", "--tag", "café"], filter_sql(tags=["café"])),
    ("list", ["list"], filter_sql()),
]


def median_ms(command, env, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        done = subprocess.run(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        times.append((time.perf_counter() - start) * 1000)
        if done.returncode != 0:
            raise SystemExit("failed: %s\n%s" % (command, done.stderr.decode()))
    return statistics.median(times)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("vandu")
    parser.add_argument("--items", type=int, default=100_000)
    parser.add_argument("--runs", type=int, default=15)
    parser.add_argument("--keep")
    parser.add_argument("--no-date-index", action="store_true",
                        help="leave out the index on created_at (the desktop application's schema decides)")
    args = parser.parse_args()

    folder = args.keep or tempfile.mkdtemp(prefix="vandu-bench-")
    app = os.path.join(folder, "app")
    os.makedirs(app, exist_ok=True)
    db = os.path.join(app, "vandus.db")
    if not os.path.exists(db):
        started = time.perf_counter()
        vault_bench.build_zipf_vault(db, args.items, not args.no_date_index)
        print("built %d items in %.1f s (%s)" % (args.items, time.perf_counter() - started, db))
    env = dict(os.environ, VANDU_APP_DIR=app, HOME=folder)
    env.pop("XDG_CONFIG_HOME", None)

    # Warm the page cache once for both programs.
    subprocess.run(["sqlite3", db, "SELECT count(*) FROM vandus_fts WHERE vandus_fts MATCH 'x*';"],
                   stdout=subprocess.DEVNULL)
    print("%-26s %10s %10s %7s" % ("query", "vandu ms", "sqlite3 ms", "ratio"))
    ratios = []
    for label, vandu_args, sql in QUERIES:
        vandu_ms = median_ms([args.vandu, "--json"] + vandu_args, env, args.runs)
        shell_ms = median_ms(["sqlite3", "-json", db, sql], env, args.runs)
        ratios.append(vandu_ms / shell_ms)
        print("%-26s %10.1f %10.1f %7.2f" % (label, vandu_ms, shell_ms, vandu_ms / shell_ms))
    print("median ratio %.2f, worst %.2f" % (statistics.median(ratios), max(ratios)))


if __name__ == "__main__":
    main()
