"""What the vault benchmarks share: the desktop application's tables, the
vaults they are filled with, and the application's own writer running
beside a command.

Two kinds of vault:

- build_plain_vault: items of a dozen words each, optionally every third
  one tagged and every second one with a vector row (import_bench.py,
  bulk_delete_bench.py);
- build_zipf_vault: prose whose word frequencies follow Zipf's law, as in
  natural text, with titles, tags and, in the varied profile, notes, exact
  copies of earlier items and import batches whose items share one second
  (search_bench.py, search_speed_bench.py, search_order_check.py).

Every vault's index rows are what vandu itself writes for the item: the
body (content, title, preview, note, joined by blanks) and the tag text in
`vandus_fts`, the body and the tag text in `vandus_tri`.
"""
import random
import sqlite3
import threading
import time
from dataclasses import dataclass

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
DATE_INDEX = "CREATE INDEX vandus_created_at ON vandus(created_at)"

FIXED_TIME = 1_700_000_000
ITEM_COLUMNS = ("uid", "created_at", "updated_at", "kind", "source", "promoted", "byte_size", "device", "mime",
                "filename", "blob_key", "content_hash", "have_blob", "tags", "user_tags", "title", "note",
                "content", "preview", "attachments", "rich")


def json_list(tags):
    return "[" + ",".join('"%s"' % t for t in tags) + "]"


def item_row(uid, content, created=FIXED_TIME, title=None, note=None, tags=(), user_tags=(), promoted=0):
    """The item's row, its `vandus_fts` row and its `vandus_tri` row."""
    preview = content[:200]
    row = (uid, created, created, "string", "clipboard", promoted, len(content.encode()), None, None, None, None,
           None, 0, json_list(tags), json_list(user_tags), title, note, content, preview, None, None)
    body = " ".join(x for x in (content, title, preview, note) if x is not None)
    tag_text = " ".join(list(tags) + list(user_tags))
    return row, (uid, body, tag_text), (uid, body + " " + tag_text)


def write_vault(path, rows, wal=False, date_index=False, vectors=()):
    """Creates the tables and writes the rows of item_row in one transaction."""
    db = sqlite3.connect(path)
    if wal:
        db.execute("PRAGMA journal_mode=WAL")
    for statement in SCHEMA + ([DATE_INDEX] if date_index else []):
        db.execute(statement)
    db.executemany("INSERT INTO vandus (%s) VALUES (%s)" % (", ".join(ITEM_COLUMNS), ",".join("?" * 21)),
                   [r[0] for r in rows])
    db.executemany("INSERT INTO vandus_fts (uid, body, tags) VALUES (?,?,?)", [r[1] for r in rows])
    db.executemany("INSERT INTO vandus_tri (uid, body) VALUES (?,?)", [r[2] for r in rows])
    db.executemany("INSERT INTO vectors (uid, model, dim, data) VALUES (?, 'bench', 4, x'00000000')",
                   [(uid,) for uid in vectors])
    db.commit()
    db.close()


# The plain vault.

WORDS = "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu".split()


def plain_uid(i):
    return f"018f0000-0000-7000-8000-{i:012d}"


def plain_text(i):
    return " ".join(WORDS[(i * k) % len(WORDS)] for k in range(1, 12)) + f" item {i}"


def build_plain_vault(path, items, wal=False, tag=None, tagged=0, vectors=False):
    """`items` items; with `tag`, every third one (the first `tagged` of
    those) carries it as a user tag, so that the tagged items lie spread
    over the whole table, as in a vault used for a while. With `vectors`
    every second item has a vector row."""
    rows = []
    for i in range(items):
        user_tags = [tag] if tag and i % 3 == 0 and i // 3 < tagged else []
        rows.append(item_row(plain_uid(i), plain_text(i), user_tags=user_tags))
    write_vault(path, rows, wal=wal, vectors=[plain_uid(i) for i in range(0, items, 2)] if vectors else ())


# The Zipf vault.

TAGS = ["work", "personal", "finance", "invoice", "travel", "recipe", "code", "python", "rust", "meeting",
        "health", "music", "photo", "receipt", "tax", "project", "idea", "todo", "book", "article",
        "Über", "café", "design", "research", "email", "contract", "legal", "family", "school", "garden"]
MACHINE_TAGS = ["document", "url", "code", "image", "secret", "address", "phone", "date", "money", "list"]
START = 1_600_000_000
SPAN = 3 * 365 * 86400

# The most frequent words first; the rest of the vocabulary is made-up words,
# so a content word such as "invoice" occurs in a few per cent of the items
# and a stop word in most of them.
HEAD_WORDS = ("the of and to a in is for on that with as it be by this are at from or an was will can "
              "have not you we our your all new one more about time up out if has but what so which "
              "meeting notes report project budget travel hotel flight recipe chicken garlic python "
              "function error server deploy review design draft contract payment receipt tax march "
              "april summary schedule client account address phone email update invoice").split()
VOCABULARY_SIZE = 30000


def vocabulary(rng):
    letters = "abcdefghijklmnopqrstuvwxyz"
    words = list(HEAD_WORDS)
    while len(words) < VOCABULARY_SIZE:
        words.append("".join(rng.choice(letters) for _ in range(rng.randint(3, 11))))
    weights = [1.0 / (rank + 2.7) for rank in range(len(words))]
    return words, weights


def cumulative(weights):
    out, total = [], 0.0
    for weight in weights:
        total += weight
        out.append(total)
    return out


def sentence(rng, words, cumulative_weights, count):
    return " ".join(rng.choices(words, cum_weights=cumulative_weights, k=count))


@dataclass
class ZipfProfile:
    """How the items of a Zipf vault are drawn."""
    content_mu: float = 4.0  # log-normal length of the content in words
    content_sigma: float = 1.0
    content_min: int = 3
    title_share: float = 0.7
    title_words: tuple = (2, 8)
    note_share: float = 0.0
    promoted_share: float = 0.15
    # Import batches (items of one second, some repeating their line) and
    # exact copies of earlier items, as a clipboard keeps many.
    varied: bool = False


SEARCH_PROFILE = ZipfProfile()
VARIED_PROFILE = ZipfProfile(content_mu=3.5, content_sigma=1.3, content_min=1, title_share=0.6,
                             title_words=(1, 8), note_share=0.1, promoted_share=0.0, varied=True)


def zipf_rows(items, profile, seed):
    rng = random.Random(seed)
    words, weights = vocabulary(rng)
    weights = cumulative(weights)
    rows, earlier = [], []
    created, batch_left = START, 0
    for i in range(items):
        uid = "0190%04x-%04x-7%03x-8000-%012x" % (i >> 16, i & 0xFFFF, i % 4096, rng.getrandbits(48))
        if profile.varied and batch_left > 0:
            batch_left -= 1  # an import: the same second as the item before
        elif profile.varied and rng.random() < 0.02:
            batch_left = rng.randint(5, 200)
            created = START + rng.randrange(SPAN)
        else:
            created = START + rng.randrange(SPAN)
        if profile.varied and batch_left > 0 and earlier and rng.random() < 0.3:
            content, title = earlier[-1]  # an import that repeats its line
        elif profile.varied and earlier and rng.random() < 0.08:
            content, title = rng.choice(earlier)  # a copy of an earlier item
        else:
            length = int(rng.lognormvariate(profile.content_mu, profile.content_sigma)) + profile.content_min
            content = sentence(rng, words, weights, length)
            title = (sentence(rng, words, weights, rng.randint(*profile.title_words)).capitalize()
                     if rng.random() < profile.title_share else None)
            earlier.append((content, title))
        note = sentence(rng, words, weights, rng.randint(2, 12)) if rng.random() < profile.note_share else None
        user_tags = rng.sample(TAGS, rng.choice([0, 0, 1, 1, 2, 3]))
        machine_tags = rng.sample(MACHINE_TAGS, rng.choice([0, 1, 1, 2]))
        promoted = 1 if rng.random() < profile.promoted_share else 0
        rows.append(item_row(uid, content, created, title, note, machine_tags, user_tags, promoted))
    return rows


def build_zipf_vault(path, items, date_index=True, profile=SEARCH_PROFILE, seed=7):
    write_vault(path, zipf_rows(items, profile, seed), date_index=date_index)


# The desktop application's writer.

class AppWriter(threading.Thread):
    """Writes one item (row, index rows, queued push) every `interval`
    seconds on its own connection with the application's busy timeout, as
    the desktop application would, until stopped. Counts its attempts and
    failures and the longest time one write waited.

    A write that took longer than the interval (a slow disk's flushes take
    20 ms on a busy machine) is followed by the next one only after a
    whole interval: a writer that caught up back to back would hold the
    lock all the time by itself, and no other program could write at all."""

    def __init__(self, path, busy_timeout, interval):
        super().__init__(daemon=True)
        self.path = path
        self.busy_timeout = busy_timeout
        self.interval = interval
        self.stop = threading.Event()
        self.attempts = 0
        self.failures = []
        self.longest_wait = 0.0

    def write_one(self, db, n):
        uid = f"01900000-0000-7000-9000-{n:012d}"
        body = f"written by the app meanwhile {n}"
        db.execute("BEGIN IMMEDIATE")
        db.execute("INSERT INTO vandus (uid, created_at, updated_at, kind, source, promoted, byte_size, tags, "
                   "user_tags, content, preview) VALUES (?, 1700000000, 1700000000, 'string', 'clipboard', 0, "
                   "length(?2), '[]', '[]', ?2, ?2)", (uid, body))
        db.execute("INSERT INTO vandus_fts (uid, body, tags) VALUES (?, ?, '')", (uid, body))
        db.execute("INSERT INTO pending_ops (uid, op, queued_at) VALUES (?, 'push', 1700000000)", (uid,))
        db.execute("COMMIT")

    def run(self):
        db = sqlite3.connect(self.path, timeout=self.busy_timeout, isolation_level=None, check_same_thread=False)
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
            next_write += self.interval
            now = time.perf_counter()
            if next_write < now:
                next_write = now + self.interval  # late: a whole interval, no burst to catch up
            self.stop.wait(next_write - now)
        db.close()

    def summary(self):
        lines = [f"app writer (busy timeout {self.busy_timeout:g} s, one write every "
                 f"{self.interval * 1000:.0f} ms): {len(self.failures)} of {self.attempts} writes failed, "
                 f"longest wait {self.longest_wait * 1000:.0f} ms"]
        lines += [f"  failure: {message}" for message in sorted(set(self.failures))]
        return "\n".join(lines)
