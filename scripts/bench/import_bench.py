#!/usr/bin/python3
"""Benchmark of `vandu import` into a vault that already holds 100,000 items,
on this machine's disk with the default (rollback) journal unless --wal.

Two figures, each from its own copy of the same vault:

1. throughput: 20,000 NDJSON lines imported alone, in items per second
   (wall clock, with the import's CPU time beside it);
2. a concurrent writer: while another 20,000-line import runs, a second
   connection with a 5-second busy timeout (as the desktop application has)
   writes one item every 100 ms; the script prints how many of its writes
   failed and the longest time one waited for the lock.

    /usr/bin/python3 scripts/bench/import_bench.py build/vandu-cli/vandu [--wal] [--dir=/dev/shm]

--dir puts the vaults elsewhere (a RAM disk shows the processor-bound figure).
"""
import json
import os
import resource
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time

EXISTING_ITEMS = 100_000
IMPORTED_LINES = 20_000
WRITER_BUSY_TIMEOUT_S = 5.0
WRITER_INTERVAL_S = 0.1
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
    rows = [(f"018f0000-0000-7000-8000-{i:012d}", text(i)) for i in range(EXISTING_ITEMS)]
    db.executemany(
        "INSERT INTO vandus (uid, created_at, updated_at, kind, source, promoted, byte_size, tags, user_tags, "
        "content, preview) VALUES (?, 1700000000, 1700000000, 'string', 'clipboard', 0, length(?2), '[]', '[]', ?2, ?2)",
        rows)
    db.executemany("INSERT INTO vandus_fts (uid, body, tags) VALUES (?, ?, '')", rows)
    db.executemany("INSERT INTO vandus_tri (uid, body) VALUES (?, ? || ' ')", rows)
    db.commit()
    db.close()


def write_lines(path, first):
    with open(path, "w", encoding="utf-8") as out:
        for i in range(first, first + IMPORTED_LINES):
            out.write(json.dumps({"content": text(i), "tags": ["bench"]}) + "\n")


def run_import(vandu, env, lines):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    done = subprocess.run([vandu, "import", lines], env=env, capture_output=True, text=True)
    seconds = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    failure = done.stderr.strip() if done.returncode != 0 else None
    return seconds, cpu, failure


def import_figure(label, seconds, failure):
    if failure:
        return f"{label}: FAILED after {seconds:.2f} s: {failure}"
    return f"{label}: {IMPORTED_LINES} items in {seconds:.2f} s = {IMPORTED_LINES / seconds:.0f} items/s"


class ConcurrentWriter(threading.Thread):
    """Writes one item (row, index rows, queued push) every 100 ms, as the
    desktop application would, until stopped."""

    def __init__(self, path):
        super().__init__(daemon=True)
        self.path = path
        self.stop = threading.Event()
        self.attempts = 0
        self.failures = []
        self.longest_wait = 0.0

    def write_one(self, db, n):
        uid = f"01900000-0000-7000-9000-{n:012d}"
        body = f"written by the app while importing {n}"
        db.execute("BEGIN IMMEDIATE")
        db.execute("INSERT INTO vandus (uid, created_at, updated_at, kind, source, promoted, byte_size, tags, "
                   "user_tags, content, preview) VALUES (?, 1700000000, 1700000000, 'string', 'clipboard', 0, "
                   "length(?2), '[]', '[]', ?2, ?2)", (uid, body))
        db.execute("INSERT INTO vandus_fts (uid, body, tags) VALUES (?, ?, '')", (uid, body))
        db.execute("INSERT INTO pending_ops (uid, op, queued_at) VALUES (?, 'push', 1700000000)", (uid,))
        db.execute("COMMIT")

    def run(self):
        db = sqlite3.connect(self.path, timeout=WRITER_BUSY_TIMEOUT_S, isolation_level=None,
                             check_same_thread=False)
        next_write = time.perf_counter()
        while not self.stop.is_set():
            self.attempts += 1
            start = time.perf_counter()
            try:
                self.write_one(db, self.attempts)
            except sqlite3.OperationalError as error:
                self.failures.append(str(error))
                if db.in_transaction:
                    db.execute("ROLLBACK")
            self.longest_wait = max(self.longest_wait, time.perf_counter() - start)
            next_write += WRITER_INTERVAL_S
            self.stop.wait(max(0.0, next_write - time.perf_counter()))
        db.close()


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    vandu = os.path.abspath(sys.argv[1])
    wal = "--wal" in sys.argv[2:]
    base = next((a.split("=", 1)[1] for a in sys.argv[2:] if a.startswith("--dir=")), None)
    with tempfile.TemporaryDirectory(dir=base) as root:
        home = os.path.join(root, "home")
        os.makedirs(home)
        apps = [os.path.join(root, name) for name in ("alone", "shared")]
        os.makedirs(apps[0])
        build_vault(os.path.join(apps[0], "vandus.db"), wal)
        shutil.copytree(apps[0], apps[1])
        lines = os.path.join(root, "lines.ndjson")
        write_lines(lines, EXISTING_ITEMS)

        env = dict(os.environ, HOME=home, VANDU_APP_DIR=apps[0])
        env.pop("XDG_CONFIG_HOME", None)
        seconds, cpu, failure = run_import(vandu, env, lines)

        env["VANDU_APP_DIR"] = apps[1]
        writer = ConcurrentWriter(os.path.join(apps[1], "vandus.db"))
        writer.start()
        shared_seconds, _, shared_failure = run_import(vandu, env, lines)
        writer.stop.set()
        writer.join()

        print(f"journal: {'WAL' if wal else 'rollback (default)'}; vault of {EXISTING_ITEMS} items")
        print(import_figure("import alone", seconds, failure) + f" (CPU {cpu:.2f} s)")
        print(import_figure("import beside a writer", shared_seconds, shared_failure))
        print(f"concurrent writer (busy timeout {WRITER_BUSY_TIMEOUT_S:.0f} s, one write every "
              f"{WRITER_INTERVAL_S * 1000:.0f} ms): {len(writer.failures)} of {writer.attempts} writes failed, "
              f"longest wait {writer.longest_wait * 1000:.0f} ms")
        for failure in sorted(set(writer.failures)):
            print(f"  failure: {failure}")


if __name__ == "__main__":
    main()
