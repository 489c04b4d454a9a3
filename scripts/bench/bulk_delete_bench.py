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

    /usr/bin/python3 scripts/bench/bulk_delete_bench.py build/vandu-cli/vandu [--wal | --both] [--dir=/dev/shm] [--turns=N] [--cpu=N] [--baseline=OTHER_VANDU]

--dir puts the vaults elsewhere (a RAM disk shows the processor-bound figure).
--turns runs each command N times, each on a fresh copy of the vault (and
with a fresh home, so that every backup is a new file), and
prints every turn and the medians: on a shared machine one turn says little.
--both measures the rollback journal and WAL one after the other and ends
with a table of the medians. --cpu=N pins vandu to core N (the writer runs
wherever the machine puts it, as the app's would). --baseline times a second
build in the same turns, each turn running the two one after the other on
copies of the same vault, so that both meet the same load; the table then
has a column for each.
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
PINNED = []  # the command that runs vandu on one core, when asked


def run_beside_writer(vandu, env, app, args):
    writer = vault_bench.AppWriter(os.path.join(app, "vandus.db"), WRITER_BUSY_TIMEOUT_S, WRITER_INTERVAL_S)
    writer.start()
    time.sleep(0.2)  # the writer is in its stride before the command starts
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    done = subprocess.run([*PINNED, vandu, *args], env=dict(env, VANDU_APP_DIR=app), capture_output=True,
                          text=True)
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


def run_turns(programs, env, base, root, label, args, turns):
    """Runs `args` `turns` times with each of `programs` (name, path), each
    run on its own copy of the vault in `base`; returns, per program, the
    median wall and processor seconds, the app writes failed and attempted,
    and the longest wait."""
    results = {name: [] for name, _ in programs}
    for turn in range(turns):
        for name, vandu in programs:
            app = os.path.join(root, f"turn{turn}-{name}")
            shutil.copytree(base, app)
            # A home of its own: the backups of `rm` are new files, as when it
            # is used, not the earlier turn's files of the same uids truncated
            # in place (which costs the file system far more).
            home = os.path.join(root, f"home{turn}-{name}")
            os.makedirs(home)
            result = run_beside_writer(vandu, dict(env, HOME=home), app, args)
            shutil.rmtree(app)
            shutil.rmtree(home)
            shown = label + (f" [{name}]" if len(programs) > 1 else "")
            report(shown + (f" (turn {turn + 1})" if turns > 1 else ""), *result)
            results[name].append(result)
    summaries = {}
    for name, _ in programs:
        runs = results[name]
        failed = sum(len(r[4].failures) for r in runs)
        attempts = sum(r[4].attempts for r in runs)
        summary = (statistics.median(r[0] for r in runs), statistics.median(r[1] for r in runs), failed, attempts,
                   max(r[4].longest_wait for r in runs))
        if turns > 1:
            shown = label + (f" [{name}]" if len(programs) > 1 else "")
            print(f"{shown}: median {summary[0]:.2f} s, CPU {summary[1]:.2f} s over {turns} turns; "
                  f"app writes failed: {failed} of {attempts}, longest wait {summary[4] * 1000:.0f} ms")
        summaries[name] = summary
    return summaries


def measure(programs, wal, base, turns):
    """The medians of both commands in one journal mode."""
    with tempfile.TemporaryDirectory(dir=base) as root:
        vault = os.path.join(root, "vault")
        os.makedirs(vault)
        vault_bench.build_plain_vault(os.path.join(vault, "vandus.db"), EXISTING_ITEMS, wal, tag="bench",
                                      tagged=TAGGED_ITEMS, vectors=True)
        env = dict(os.environ, VANDU_ALLOW_DELETE="1")
        env.pop("XDG_CONFIG_HOME", None)
        env.pop("XDG_STATE_HOME", None)

        print(f"journal: {'WAL' if wal else 'rollback (default)'}; vault of {EXISTING_ITEMS} items")
        tag_rm = run_turns(programs, env, vault, root, f"tag-rm over {TAGGED_ITEMS} items", ["tag-rm", "bench"],
                           turns)
        uids = [vault_bench.plain_uid(i) for i in range(1, 1 + RM_UIDS * 7, 7)]
        rm = run_turns(programs, env, vault, root, f"rm of {RM_UIDS} uids", ["rm", *uids], turns)
        return tag_rm, rm


def cell(summary):
    wall, cpu, failed, attempts, longest = summary
    return f"{wall:.2f} s / {cpu:.2f} s, {failed} of {attempts} failed, {longest * 1000:.0f} ms"


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    options = sys.argv[2:]
    cpu = next((a.split("=", 1)[1] for a in options if a.startswith("--cpu=")), None)
    programs = [("vandu", os.path.abspath(sys.argv[1]))]
    baseline = next((a.split("=", 1)[1] for a in options if a.startswith("--baseline=")), None)
    if baseline:
        programs.insert(0, ("baseline", os.path.abspath(baseline)))
    if cpu is not None:
        PINNED.extend(["taskset", "-c", cpu])
    modes = [False, True] if "--both" in options else ["--wal" in options]
    base = next((a.split("=", 1)[1] for a in options if a.startswith("--dir=")), None)
    turns = int(next((a.split("=", 1)[1] for a in options if a.startswith("--turns=")), "1"))
    rows = []
    for wal in modes:
        tag_rm, rm = measure(programs, wal, base, turns)
        journal = "WAL" if wal else "rollback"
        rows.append((f"tag-rm {TAGGED_ITEMS}, {journal}", tag_rm))
        rows.append((f"rm {RM_UIDS}, {journal}", rm))
    if len(modes) > 1 or baseline:
        names = [name for name, _ in programs]
        print(f"\n| run ({turns} turns; median wall / CPU, app writes failed, longest wait) | " +
              " | ".join(names) + " |")
        print("|---|" + "---|" * len(names))
        for label, summaries in rows:
            print(f"| {label} | " + " | ".join(cell(summaries[name]) for name in names) + " |")


if __name__ == "__main__":
    main()
