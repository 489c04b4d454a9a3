#!/usr/bin/python3
"""Benchmark of `vandu import`: 10,000 NDJSON lines into a vault that already
holds 100,000 items. Prints the items per second, and the cost of one index
delete by uid on the full-text tables for comparison.

    /usr/bin/python3 scripts/bench/import_bench.py build/vandu-cli/vandu [--wal] [--dir=/dev/shm]

Every item is its own transaction, so the figure depends mostly on how fast
the disk makes a commit durable: --dir puts the vault elsewhere (a RAM disk
shows the processor-bound figure) and the CPU time of the import is printed
beside the wall-clock time.
"""
import json
import os
import resource
import sqlite3
import subprocess
import sys
import tempfile
import time

EXISTING_ITEMS = 100_000
IMPORTED_LINES = 10_000
WORDS = "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu".split()

SCHEMA = [
    "CREATE TABLE vandus (uid TEXT NOT NULL UNIQUE, created_at INTEGER, updated_at INTEGER, kind TEXT, "
    "source TEXT, promoted INTEGER, byte_size INTEGER, device TEXT, mime TEXT, filename TEXT, blob_key TEXT, "
    "content_hash INTEGER, have_blob INTEGER DEFAULT 0, tags TEXT, user_tags TEXT, title TEXT, note TEXT, "
    "content TEXT, preview TEXT, attachments TEXT, rich TEXT)",
    "CREATE VIRTUAL TABLE vandus_fts USING fts5(uid UNINDEXED, body, tags)",
    "CREATE VIRTUAL TABLE vandus_tri USING fts5(uid UNINDEXED, body, tokenize='trigram')",
    "CREATE TABLE vectors (uid TEXT NOT NULL, model TEXT, dim INTEGER, data BLOB)",
    "CREATE TABLE pending_ops (uid TEXT NOT NULL, op TEXT NOT NULL, queued_at INTEGER NOT NULL, UNIQUE(uid, op))",
    "CREATE TABLE sync_rejections (uid TEXT NOT NULL, op TEXT NOT NULL, reason TEXT, rejected_at INTEGER)",
]


def text(i):
    return " ".join(WORDS[(i * k) % len(WORDS)] for k in range(1, 12)) + f" item {i}"


def build_vault(path, wal):
    db = sqlite3.connect(path)
    if wal:
        db.execute("PRAGMA journal_mode=WAL")
    for statement in SCHEMA:
        db.execute(statement)
    rows = []
    for i in range(EXISTING_ITEMS):
        uid = f"018f0000-0000-7000-8000-{i:012d}"
        body = text(i)
        rows.append((uid, body))
    db.executemany(
        "INSERT INTO vandus (uid, created_at, updated_at, kind, source, promoted, byte_size, tags, user_tags, "
        "content, preview) VALUES (?, 1700000000, 1700000000, 'string', 'clipboard', 0, length(?2), '[]', '[]', ?2, ?2)",
        rows)
    db.executemany("INSERT INTO vandus_fts (uid, body, tags) VALUES (?, ?, '')", rows)
    db.executemany("INSERT INTO vandus_tri (uid, body) VALUES (?, ? || ' ')", rows)
    db.commit()
    return db


def index_delete_ms(db):
    start = time.perf_counter()
    rounds = 20
    for i in range(rounds):
        db.execute("DELETE FROM vandus_fts WHERE uid = ?", (f"missing-{i}",))
        db.execute("DELETE FROM vandus_tri WHERE uid = ?", (f"missing-{i}",))
    db.rollback()
    return (time.perf_counter() - start) * 1000 / rounds


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    vandu = os.path.abspath(sys.argv[1])
    wal = "--wal" in sys.argv[2:]
    base = next((a.split("=", 1)[1] for a in sys.argv[2:] if a.startswith("--dir=")), None)
    with tempfile.TemporaryDirectory(dir=base) as root:
        app = os.path.join(root, "app")
        home = os.path.join(root, "home")
        os.makedirs(app)
        os.makedirs(home)
        db = build_vault(os.path.join(app, "vandus.db"), wal)
        delete_ms = index_delete_ms(db)
        db.close()
        lines = os.path.join(root, "lines.ndjson")
        with open(lines, "w", encoding="utf-8") as out:
            for i in range(IMPORTED_LINES):
                out.write(json.dumps({"content": text(i + EXISTING_ITEMS), "tags": ["bench"]}) + "\n")
        env = dict(os.environ, HOME=home, VANDU_APP_DIR=app)
        env.pop("XDG_CONFIG_HOME", None)
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        start = time.perf_counter()
        done = subprocess.run([vandu, "import", lines], env=env, capture_output=True, text=True)
        seconds = time.perf_counter() - start
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
        if done.returncode != 0:
            sys.exit(f"import failed: {done.stderr}")
        print(done.stdout.strip())
        print(f"journal: {'WAL' if wal else 'rollback (default)'}")
        print(f"import: {IMPORTED_LINES} items in {seconds:.2f} s = {IMPORTED_LINES / seconds:.0f} items/s")
        print(f"import CPU time: {cpu:.2f} s ({IMPORTED_LINES / cpu:.0f} items per CPU second)")
        print(f"one uid delete on both index tables of {EXISTING_ITEMS} rows: {delete_ms:.1f} ms")


if __name__ == "__main__":
    main()
