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
time and processor time, how many of the application's writes failed, and
the longest time one waited for the lock.

    /usr/bin/python3 scripts/bench/bulk_delete_bench.py build/vandu-cli/vandu [--wal] [--dir=/dev/shm] [--turns=N]

--dir puts the vaults elsewhere (a RAM disk shows the processor-bound figure).
--turns runs each command N times, each on a fresh copy of the vault, and
prints every turn and the medians: on a shared machine one turn says little.
"""
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import vault_bench

EXISTING_ITEMS = 100_000
TAGGED_ITEMS = 30_000
RM_UIDS = 2_000
WRITER_BUSY_TIMEOUT_S = 1.0
WRITER_INTERVAL_S = 0.01


def run_beside_writer(vandu, env, app, args):
    writer = vault_bench.AppWriter(os.path.join(app, "vandus.db"), WRITER_BUSY_TIMEOUT_S, WRITER_INTERVAL_S)
    writer.start()
    time.sleep(0.2)  # the writer is in its stride before the command starts
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    done = subprocess.run([vandu, *args], env=dict(env, VANDU_APP_DIR=app), capture_output=True, text=True)
    seconds = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    time.sleep(0.2)
    writer.stop.set()
    writer.join()
    failure = done.stderr.strip() if done.returncode != 0 else None
    return seconds, cpu, failure, done.stdout.strip(), writer


def report(label, seconds, cpu, failure, out, writer):
    outcome = f"FAILED: {failure}" if failure else out
    print(f"{label}: {seconds:.2f} s, CPU {cpu:.2f} s ({outcome})")
    print("  " + writer.summary().replace("\n", "\n  "))


def run_turns(vandu, env, base, root, label, args, turns):
    """Runs `args` `turns` times, each on its own copy of the vault in `base`."""
    results = []
    for turn in range(turns):
        app = os.path.join(root, f"turn{turn}")
        shutil.copytree(base, app)
        result = run_beside_writer(vandu, env, app, args)
        shutil.rmtree(app)
        report(f"{label}" + (f" (turn {turn + 1})" if turns > 1 else ""), *result)
        results.append(result)
    if turns > 1:
        failed = sum(len(r[4].failures) for r in results)
        attempts = sum(r[4].attempts for r in results)
        print(f"{label}: median {statistics.median(r[0] for r in results):.2f} s, "
              f"CPU {statistics.median(r[1] for r in results):.2f} s over {turns} turns; "
              f"app writes failed: {failed} of {attempts}, "
              f"longest wait {max(r[4].longest_wait for r in results) * 1000:.0f} ms")


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    vandu = os.path.abspath(sys.argv[1])
    wal = "--wal" in sys.argv[2:]
    base = next((a.split("=", 1)[1] for a in sys.argv[2:] if a.startswith("--dir=")), None)
    turns = int(next((a.split("=", 1)[1] for a in sys.argv[2:] if a.startswith("--turns=")), "1"))
    with tempfile.TemporaryDirectory(dir=base) as root:
        home = os.path.join(root, "home")
        os.makedirs(home)
        vault = os.path.join(root, "vault")
        os.makedirs(vault)
        vault_bench.build_plain_vault(os.path.join(vault, "vandus.db"), EXISTING_ITEMS, wal, tag="bench",
                                      tagged=TAGGED_ITEMS, vectors=True)
        env = dict(os.environ, HOME=home, VANDU_ALLOW_DELETE="1")
        env.pop("XDG_CONFIG_HOME", None)
        env.pop("XDG_STATE_HOME", None)

        print(f"journal: {'WAL' if wal else 'rollback (default)'}; vault of {EXISTING_ITEMS} items")
        run_turns(vandu, env, vault, root, f"tag-rm over {TAGGED_ITEMS} items", ["tag-rm", "bench"], turns)
        uids = [vault_bench.plain_uid(i) for i in range(1, 1 + RM_UIDS * 7, 7)]
        run_turns(vandu, env, vault, root, f"rm of {RM_UIDS} uids", ["rm", *uids], turns)


if __name__ == "__main__":
    main()
