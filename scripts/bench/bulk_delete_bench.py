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

    /usr/bin/python3 scripts/bench/bulk_delete_bench.py build/vandu-cli/vandu [--wal] [--dir=/dev/shm]

--dir puts the vaults elsewhere (a RAM disk shows the processor-bound figure).
"""
import os
import resource
import shutil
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
        vault_bench.build_plain_vault(os.path.join(apps[0], "vandus.db"), EXISTING_ITEMS, wal, tag="bench",
                                      tagged=TAGGED_ITEMS, vectors=True)
        shutil.copytree(apps[0], apps[1])
        env = dict(os.environ, HOME=home, VANDU_ALLOW_DELETE="1")
        env.pop("XDG_CONFIG_HOME", None)
        env.pop("XDG_STATE_HOME", None)

        print(f"journal: {'WAL' if wal else 'rollback (default)'}; vault of {EXISTING_ITEMS} items")
        report(f"tag-rm over {TAGGED_ITEMS} items", *run_beside_writer(vandu, env, apps[0], ["tag-rm", "bench"]))
        uids = [vault_bench.plain_uid(i) for i in range(1, 1 + RM_UIDS * 7, 7)]
        report(f"rm of {RM_UIDS} uids", *run_beside_writer(vandu, env, apps[1], ["rm", *uids]))


if __name__ == "__main__":
    main()
