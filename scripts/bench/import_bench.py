#!/usr/bin/python3
"""Benchmark of `vandu import` into a vault that already holds 100,000 items,
on this machine's disk with the default (rollback) journal unless --wal.

Two figures, each from its own copy of the same vault:

1. throughput: 20,000 NDJSON lines imported alone, in items per second
   (wall clock, with the import's CPU time beside it);
2. a concurrent writer: while another 20,000-line import runs, a second
   connection with the desktop application's 1-second busy timeout writes
   one item every 10 ms; the script prints how many of its writes failed
   and the longest time one waited for the lock.

    /usr/bin/python3 scripts/bench/import_bench.py build/vandu-cli/vandu [--wal] [--dir=/dev/shm]

--dir puts the vaults elsewhere (a RAM disk shows the processor-bound figure).
"""
import json
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time

import vault_bench

EXISTING_ITEMS = 100_000
IMPORTED_LINES = 20_000
WRITER_BUSY_TIMEOUT_S = 1.0
WRITER_INTERVAL_S = 0.01


def write_lines(path, first):
    with open(path, "w", encoding="utf-8") as out:
        for i in range(first, first + IMPORTED_LINES):
            out.write(json.dumps({"content": vault_bench.plain_text(i), "tags": ["bench"]}) + "\n")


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
        vault_bench.build_plain_vault(os.path.join(apps[0], "vandus.db"), EXISTING_ITEMS, wal)
        shutil.copytree(apps[0], apps[1])
        lines = os.path.join(root, "lines.ndjson")
        write_lines(lines, EXISTING_ITEMS)

        env = dict(os.environ, HOME=home, VANDU_APP_DIR=apps[0])
        env.pop("XDG_CONFIG_HOME", None)
        seconds, cpu, failure = run_import(vandu, env, lines)

        env["VANDU_APP_DIR"] = apps[1]
        writer = vault_bench.AppWriter(os.path.join(apps[1], "vandus.db"), WRITER_BUSY_TIMEOUT_S, WRITER_INTERVAL_S)
        writer.start()
        shared_seconds, _, shared_failure = run_import(vandu, env, lines)
        writer.stop.set()
        writer.join()

        print(f"journal: {'WAL' if wal else 'rollback (default)'}; vault of {EXISTING_ITEMS} items")
        print(import_figure("import alone", seconds, failure) + f" (CPU {cpu:.2f} s)")
        print(import_figure("import beside a writer", shared_seconds, shared_failure))
        print(writer.summary())


if __name__ == "__main__":
    main()
