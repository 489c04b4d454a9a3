#!/usr/bin/python3
"""Benchmark of the commands that change many items at once, `vandu tag-rm`
and `vandu rm` with many uids, each while the desktop application writes.

The vault holds 100,000 items, 30,000 of them tagged "bench". Each figure
comes from its own copy of the vault, with the default (rollback) journal
unless --wal:

1. `tag-rm bench` over the 30,000 tagged items;
2. `rm` of 2,000 uids;

each while a second connection with the application's 1-second busy
timeout writes one item every 10 ms. The script prints the command's wall
time and how many of the application's writes failed, and the longest time
one waited for the lock.

    /usr/bin/python3 scripts/bench/bulk_delete_bench.py build/vandu-cli/vandu [--wal] [--dir=/dev/shm]

--dir puts the vaults elsewhere (a RAM disk shows the processor-bound figure).
"""
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time

EXISTING_ITEMS = 100_000
TAGGED_ITEMS = 30_000
RM_UIDS = 2_000
WRITER_BUSY_TIMEOUT_S = 1.0
WRITER_INTERVAL_S = 0.01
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


def uid(i):
    return f"018f0000-0000-7000-8000-{i:012d}"


def text(i):
    return " ".join(WORDS[(i * k) % len(WORDS)] for k in range(1, 12)) + f" item {i}"


def build_vault(path, wal):
    db = sqlite3.connect(path)
    if wal:
        db.execute("PRAGMA journal_mode=WAL")
    for statement in SCHEMA:
        db.execute(statement)
    # Every third item carries the tag, so that the tagged items lie spread
    # over the whole table, as they would in a vault used for a while.
    rows = [(uid(i), text(i), '["bench"]' if i % 3 == 0 and i // 3 < TAGGED_ITEMS else "[]")
            for i in range(EXISTING_ITEMS)]
    db.executemany(
        "INSERT INTO vandus (uid, created_at, updated_at, kind, source, promoted, byte_size, tags, user_tags, "
        "content, preview) VALUES (?1, 1700000000, 1700000000, 'string', 'clipboard', 0, length(?2), '[]', ?3, "
        "?2, ?2)", rows)
    db.executemany("INSERT INTO vandus_fts (uid, body, tags) VALUES (?1, ?2, replace(replace(?3, '[', ''), ']', ''))",
                   rows)
    db.executemany("INSERT INTO vandus_tri (uid, body) VALUES (?1, ?2 || ' ')", [r[:2] for r in rows])
    db.executemany("INSERT INTO vectors (uid, model, dim, data) VALUES (?, 'bench', 4, x'00000000')",
                   [(r[0],) for r in rows[::2]])
    db.commit()
    db.close()


class ConcurrentWriter(threading.Thread):
    """Writes one item (row, index rows, queued push) every 10 ms, as the
    desktop application would, until stopped."""

    def __init__(self, path):
        super().__init__(daemon=True)
        self.path = path
        self.stop = threading.Event()
        self.attempts = 0
        self.failures = []
        self.longest_wait = 0.0

    def write_one(self, db, n):
        new_uid = f"01900000-0000-7000-9000-{n:012d}"
        body = f"written by the app meanwhile {n}"
        db.execute("BEGIN IMMEDIATE")
        db.execute("INSERT INTO vandus (uid, created_at, updated_at, kind, source, promoted, byte_size, tags, "
                   "user_tags, content, preview) VALUES (?, 1700000000, 1700000000, 'string', 'clipboard', 0, "
                   "length(?2), '[]', '[]', ?2, ?2)", (new_uid, body))
        db.execute("INSERT INTO vandus_fts (uid, body, tags) VALUES (?, ?, '')", (new_uid, body))
        db.execute("INSERT INTO pending_ops (uid, op, queued_at) VALUES (?, 'push', 1700000000)", (new_uid,))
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


def run_beside_writer(vandu, env, app, args):
    writer = ConcurrentWriter(os.path.join(app, "vandus.db"))
    writer.start()
    time.sleep(0.2)  # the writer is in its stride before the command starts
    start = time.perf_counter()
    done = subprocess.run([vandu, *args], env=dict(env, VANDU_APP_DIR=app), capture_output=True, text=True)
    seconds = time.perf_counter() - start
    time.sleep(0.2)
    writer.stop.set()
    writer.join()
    failure = done.stderr.strip() if done.returncode != 0 else None
    return seconds, failure, done.stdout.strip(), writer


def report(label, seconds, failure, out, writer):
    outcome = f"FAILED: {failure}" if failure else out
    print(f"{label}: {seconds:.2f} s ({outcome})")
    print(f"  app writer (busy timeout {WRITER_BUSY_TIMEOUT_S:.0f} s, one write every "
          f"{WRITER_INTERVAL_S * 1000:.0f} ms): {len(writer.failures)} of {writer.attempts} writes failed, "
          f"longest wait {writer.longest_wait * 1000:.0f} ms")
    for message in sorted(set(writer.failures)):
        print(f"  failure: {message}")


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    vandu = os.path.abspath(sys.argv[1])
    wal = "--wal" in sys.argv[2:]
    base = next((a.split("=", 1)[1] for a in sys.argv[2:] if a.startswith("--dir=")), None)
    with tempfile.TemporaryDirectory(dir=base) as root:
        home = os.path.join(root, "home")
        os.makedirs(home)
        apps = [os.path.join(root, name) for name in ("tag_rm", "rm")]
        os.makedirs(apps[0])
        build_vault(os.path.join(apps[0], "vandus.db"), wal)
        shutil.copytree(apps[0], apps[1])
        env = dict(os.environ, HOME=home, VANDU_ALLOW_DELETE="1")
        env.pop("XDG_CONFIG_HOME", None)
        env.pop("XDG_STATE_HOME", None)

        print(f"journal: {'WAL' if wal else 'rollback (default)'}; vault of {EXISTING_ITEMS} items")
        report(f"tag-rm over {TAGGED_ITEMS} items", *run_beside_writer(vandu, env, apps[0], ["tag-rm", "bench"]))
        uids = [uid(i) for i in range(1, 1 + RM_UIDS * 7, 7)]
        report(f"rm of {RM_UIDS} uids", *run_beside_writer(vandu, env, apps[1], ["rm", *uids]))


if __name__ == "__main__":
    main()
