#!/usr/bin/python3
"""Times broad `vandu search` queries on a vault of 100,000 items and checks
that the answers are exactly those of the full-text statement.

Usage: search_speed_bench.py VANDU_EXE [--baseline OTHER_VANDU] [--items N]
                             [--runs R] [--keep DIR]

Builds the vault once (the generator of vault_bench.py: Zipf-distributed
words, so "invoice" matches about 14% of the items and "the" most of them),
then runs each query R times in a fresh process and prints the median and
the best wall-clock time in milliseconds (Python's spawn included), and the
median processor time of the process itself (user and system, from its
rusage: less swayed by other load on the machine). With --baseline, a second build of
vandu (for example one made before a change) runs the same queries, and the
two programs' outputs must be byte for byte the same. Either way each
answer is compared with the full-text statement run by Python's sqlite3 on
the same file: the same uids in the same order.
"""
import argparse
import os
import resource
import sqlite3
import statistics
import subprocess
import tempfile
import time

import vault_bench

# (label, search arguments, match expression, limit, offset)
QUERIES = [
    ("invoice", ["invoice"], '"invoice"*', 50, 0),
    ("the", ["the"], '"the"*', 50, 0),
    ("the, page 3", ["the", "--offset", "100"], '"the"*', 50, 100),
    ("of", ["of"], '"of"*', 50, 0),
    ("meeting notes", ["meeting notes"], '"meeting"* "notes"*', 50, 0),
    ("the of and", ["the of and"], '"the"* "of"* "and"*', 50, 0),
    ("one word, no match", ["qzxvk"], '"qzxvk"*', 50, 0),
]

STATEMENT = ("SELECT r.uid FROM vandus_fts JOIN vandus r ON r.uid = vandus_fts.uid WHERE vandus_fts MATCH ? "
             "ORDER BY bm25(vandus_fts, 10.0, 5.0), r.created_at DESC, r.uid DESC LIMIT ? OFFSET ?")


def children_cpu_ms():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (usage.ru_utime + usage.ru_stime) * 1000


def timed_runs(command, env, runs):
    times, cpu_times, outputs = [], [], set()
    for _ in range(runs):
        cpu_before = children_cpu_ms()
        start = time.perf_counter()
        done = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        times.append((time.perf_counter() - start) * 1000)
        # The child is reaped by now: the growth is its own processor time.
        cpu_times.append(children_cpu_ms() - cpu_before)
        if done.returncode != 0:
            raise SystemExit("failed: %s\n%s" % (command, done.stderr.decode()))
        outputs.add(done.stdout)
    if len(outputs) != 1:
        raise SystemExit("answers differ between runs: %s" % command)
    return statistics.median(times), min(times), statistics.median(cpu_times), outputs.pop()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("vandu")
    parser.add_argument("--baseline")
    parser.add_argument("--items", type=int, default=100_000)
    parser.add_argument("--runs", type=int, default=11)
    parser.add_argument("--keep")
    args = parser.parse_args()

    folder = args.keep or tempfile.mkdtemp(prefix="vandu-search-speed-")
    app = os.path.join(folder, "app")
    os.makedirs(app, exist_ok=True)
    db_path = os.path.join(app, "vandus.db")
    if not os.path.exists(db_path):
        started = time.perf_counter()
        vault_bench.build_zipf_vault(db_path, args.items)
        print("built %d items in %.1f s (%s)" % (args.items, time.perf_counter() - started, db_path))
    env = dict(os.environ, VANDU_APP_DIR=app, HOME=folder)
    env.pop("XDG_CONFIG_HOME", None)
    db = sqlite3.connect(db_path)

    programs = [("vandu", args.vandu)] + ([("baseline", args.baseline)] if args.baseline else [])
    header = "%-20s %8s" % ("query", "matches")
    for name, _ in programs:
        header += " %22s" % (name + " median/best/cpu")
    print(header + "  (ms)")
    for label, search_args, match, limit, offset in QUERIES:
        matches = db.execute("SELECT count(*) FROM vandus_fts WHERE vandus_fts MATCH ?", (match,)).fetchone()[0]
        expected = [row[0] for row in db.execute(STATEMENT, (match, limit, offset))]
        line = "%-20s %8d" % (label, matches)
        answers = []
        for _, exe in programs:
            median, best, cpu, out = timed_runs([exe, "-q", "search"] + search_args, env, args.runs)
            if out.decode().split() != expected:
                raise SystemExit("%s: %s does not answer as the full-text statement does" % (label, exe))
            answers.append(timed_runs([exe, "--ndjson", "search"] + search_args, env, 1)[3])
            line += " %9.1f/%5.1f/%5.1f" % (median, best, cpu)
        if len(set(answers)) != 1:
            raise SystemExit("%s: the programs' JSON answers differ" % label)
        print(line)
    print("every answer: the full-text statement's uids in its order%s" %
          (", and both programs' JSON byte for byte the same" if args.baseline else ""))


if __name__ == "__main__":
    main()
