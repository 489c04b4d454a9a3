#!/usr/bin/env python3
"""Benchmarks fenx without models: one-shot start-up as a whole process (also
in processor time, against `file --mime-type` of a small file); the
resident mode answering small requests one at a time (throughput and latency
distribution); and the resident mode answering a stream of 100 KB texts (the
next request always waiting, as stage A's benchmark always has its next text),
against stage A's own speed on the very same texts when the stage-A benchmark
program is given.

Usage: fenx_resident.py path/to/fenx [requests] [--stage-a path/to/stage_a_bench]
                        [--core N] [--turns T]

Answers are read through a buffered reader (whole blocks per read), so the
figures measure fenx and not the reader. Throughput is given against the wall
clock and against the processor time that fenx itself used (the machine may be
shared; the second figure is the steadier one).

The stream of 100 KB texts comes from a process of its own (`cat` of the
requests), so that this script's own work never sets fenx's pace. The two
sides of the ratio are measured alike: the processor time of the process doing
the work, its start-up and a first pass over all the texts left out (the
patterns each text needs compile on its first use, and the memory the largest
ones need is first touched then). For fenx that is its whole processor time
(from the system, at its exit) less that of a run answering one pass of the
requests only; for stage A, the benchmark program's own figure over its timed
passes, which follow a first pass of its own. The two run in turns
(three unless --turns says otherwise) and the medians are printed; with
--core both run on that one processor (taskset), the script and the writer
elsewhere, which a shared machine needs for figures that compare."""
import glob
import io
import json
import os
import random
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

SAMPLES = [
    "https://example.com/docs/getting-started?ref=bench",
    "token = ghp_aB3dE5fG7hJ9kL1mN3pQ5rS7tU9vW1xY3z5Q",
    "Contact me at jane.doe@example.com or +1 (555) 123-4567",
    "import os\ndef main():\n    print(os.getcwd())\n",
    '{"name": "fenx", "version": "0.1.0", "tags": ["a", "b"]}',
    "2024-01-15T10:00:00Z ERROR worker crashed: connection reset\n" * 10,
    "Your verification code is 482913",
    "Meeting notes: we agreed to ship the new onboarding flow next sprint. " * 20,
    "1Z999AA10123456784",
    "#ff8800",
]
LARGE_TEXT_BYTES = 100_000
LARGE_TEXTS = 40
# Rounds over the texts: about a second of fenx's processor time.
LARGE_ROUNDS = 20
# Sources of the large texts, cut from this machine's own files: prose
# (licences, package documentation), C and C++ headers, Python sources.
LARGE_SOURCES = [
    "/usr/share/common-licenses/*",
    "/usr/share/doc/*/copyright",
    "/usr/include/*.h",
    "/usr/include/c++/*/bits/*.h",
    "/usr/lib/python3/dist-packages/*/*.py",
]


def cpu_seconds(pid):
    """User and system time of a running process, in seconds."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = os.sysconf("SC_CLK_TCK")
    return (int(fields[11]) + int(fields[12])) / ticks


class Resident:
    """A resident fenx talked to one request at a time."""

    def __init__(self, fenx, env, extra=()):
        self.proc = subprocess.Popen([fenx, "classify", "--no-ml", "--serve", *extra], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, env=env, bufsize=0)
        self.reader = io.BufferedReader(self.proc.stdout, buffer_size=1 << 20)

    def ask(self, line):
        self.proc.stdin.write(line)
        answer = self.reader.readline()
        if not answer.startswith(b'{"item_id"'):
            sys.exit("unexpected answer: %r" % answer[:200])
        return answer

    def close(self):
        self.proc.stdin.close()
        self.proc.wait()


def large_texts(rng):
    """Texts of 100 KB each, every one cut from a single kind of source."""
    texts = []
    for pattern in LARGE_SOURCES:
        files = sorted(glob.glob(pattern))
        rng.shuffle(files)
        chunk = []
        size = 0
        for path in files:
            try:
                with open(path, encoding="utf-8") as f:
                    part = f.read()
            except (OSError, UnicodeDecodeError):
                continue
            chunk.append(part)
            size += len(part.encode())
            if size >= LARGE_TEXT_BYTES:
                texts.append("".join(chunk).encode()[:LARGE_TEXT_BYTES].decode("utf-8", "ignore"))
                chunk, size = [], 0
                if len(texts) % (LARGE_TEXTS // len(LARGE_SOURCES)) == 0:
                    break
    return texts


def write_texts(texts):
    """A folder holding each text as a file, for the stage-A program."""
    folder = tempfile.mkdtemp()
    for i, text in enumerate(texts):
        with open(os.path.join(folder, "text%03d.txt" % i), "w", encoding="utf-8") as f:
            f.write(text)
    return folder


def stage_a_speed(stage_a_bench, folder, pin):
    """Stage A's MB/s on the texts, by the wall clock and by its processor
    time, both over the timed passes only (after a first pass that compiles
    the patterns)."""
    out = subprocess.run(pin + [stage_a_bench, "run", folder, "--min-seconds", "3"], check=True,
                         capture_output=True, text=True).stdout
    result = json.loads(out.strip().splitlines()[-1])
    return result["mb_per_second"], result["cpu_mb_per_second"]


def resident_stream_cpu(fenx, env, lines, pin, warm=1):
    """Wall seconds from the answer to line `warm` to the last answer, and
    fenx's processor seconds at exit, when fenx answers `lines` written by a
    process of their own as fast as fenx reads them."""
    with tempfile.NamedTemporaryFile("wb", suffix=".jsonl", delete=False) as f:
        f.write(b"".join(lines))
    writer = subprocess.Popen(["cat", f.name], stdout=subprocess.PIPE)
    # taskset runs fenx in its own process, so the process waited for is fenx.
    proc = subprocess.Popen(pin + [fenx, "classify", "--no-ml", "--serve", "--speed", "fast"], stdin=writer.stdout,
                            stdout=subprocess.PIPE, env=env, bufsize=0)
    writer.stdout.close()
    reader = io.BufferedReader(proc.stdout, buffer_size=1 << 20)
    start = time.perf_counter()
    for answered in range(1, len(lines) + 1):
        answer = reader.readline()
        if not answer.startswith(b'{"item_id"'):
            sys.exit("unexpected answer: %r" % answer[:200])
        if answered == warm:
            start = time.perf_counter()
    elapsed = time.perf_counter() - start
    _, status, usage = os.wait4(proc.pid, 0)
    proc.returncode = os.waitstatus_to_exitcode(status)
    writer.wait()
    os.unlink(f.name)
    return elapsed, usage.ru_utime + usage.ru_stime


def large_requests_against_stage_a(fenx, env, texts, stage_a_bench, core, turns):
    requests = [(json.dumps({"text": text}, ensure_ascii=False) + "\n").encode() for text in texts]
    text_bytes = sum(len(t.encode()) for t in texts) * LARGE_ROUNDS
    pin = ["taskset", "-c", str(core)] if core is not None else []
    folder = write_texts(texts)
    # `--speed fast` keeps fenx at normal priority, the stage-A program's own,
    # so that on a busy machine the wall clocks compare too. A first pass over
    # the requests warms fenx up as the stage-A program's first pass warms it;
    # a run of that pass alone, taken off, leaves the cost of the rounds after
    # it.
    stream = [request for _ in range(1 + LARGE_ROUNDS) for request in requests]
    rows = []
    for _ in range(turns):
        first_cpu = statistics.median(resident_stream_cpu(fenx, env, requests, pin)[1] for _ in range(3))
        elapsed, cpu = resident_stream_cpu(fenx, env, stream, pin, warm=len(requests))
        row = [text_bytes / elapsed / 1e6, text_bytes / max(cpu - first_cpu, 1e-9) / 1e6]
        if stage_a_bench:
            row += stage_a_speed(stage_a_bench, folder, pin)
        rows.append(row)
    shutil.rmtree(folder)
    median = [statistics.median(column) for column in zip(*rows)]
    print("resident, %d texts of 100 KB x %d rounds, median of %d turns%s: %.1f MB/s (wall), %.1f MB/s of fenx's "
          "processor time" % (len(texts), LARGE_ROUNDS, turns, " on processor %d" % core if core is not None else "",
                              median[0], median[1]))
    if stage_a_bench:
        ratios = [row[1] / row[3] for row in rows]
        print("stage A alone on the same texts: %.1f MB/s (wall), %.1f MB/s of its processor time; "
              "resident / stage A = %.2f (wall), %.2f (processor time; turns %s)"
              % (median[2], median[3], median[0] / median[2], statistics.median(ratios),
                 " ".join("%.2f" % r for r in ratios)))


def child_cpu_ms(command, env):
    """Processor time (user and system) of one run of a command, in ms."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(command, env=env, stdout=subprocess.DEVNULL, check=True)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return ((after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)) * 1000


def one_shot_against_file(fenx, env, turns=31):
    """A one-shot classification of a 48-byte text against `file --mime-type`
    of a small file, in processor time, the two run in turns."""
    text = "Meeting at 10:30 with jane about the Q3 budget.."
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
        f.write(text + "\n")
    fenx_ms, file_ms = [], []
    for _ in range(turns):
        fenx_ms.append(child_cpu_ms([fenx, "classify", "--no-ml", "--text", text], env))
        file_ms.append(child_cpu_ms(["file", "--mime-type", f.name], env))
    os.unlink(f.name)
    a, b = statistics.median(fenx_ms), statistics.median(file_ms)
    print("one-shot classify --no-ml --text (48 bytes): median %.1f ms of processor time; file --mime-type of a "
          "small file: %.1f ms; ratio %.2f" % (a, b, a / max(b, 1e-9)))


def main():
    args = sys.argv[1:]
    stage_a_bench = None
    if "--stage-a" in args:
        at = args.index("--stage-a")
        stage_a_bench = args[at + 1]
        del args[at:at + 2]
    core = None
    if "--core" in args:
        at = args.index("--core")
        core = int(args[at + 1])
        del args[at:at + 2]
    turns = 3
    if "--turns" in args:
        at = args.index("--turns")
        turns = int(args[at + 1])
        del args[at:at + 2]
    fenx = args[0]
    count = int(args[1]) if len(args) > 1 else 10000
    rng = random.Random(7)
    home = tempfile.mkdtemp()
    env = dict(os.environ, VANDU_FENX_HOME=home)

    starts = []
    for _ in range(50):
        t = time.perf_counter()
        subprocess.run([fenx, "classify", "--no-ml", "--text", "x"], env=env, stdout=subprocess.DEVNULL, check=True)
        starts.append((time.perf_counter() - t) * 1000)
    print("one-shot start-up (classify --no-ml --text x): median %.2f ms, p90 %.2f ms"
          % (statistics.median(starts), sorted(starts)[int(0.9 * len(starts))]))
    one_shot_against_file(fenx, env)

    fenx_proc = Resident(fenx, env)
    lines = [(json.dumps({"text": rng.choice(SAMPLES)}) + "\n").encode() for _ in range(count)]
    latencies = []
    cpu_before = cpu_seconds(fenx_proc.proc.pid)
    total_start = time.perf_counter()
    for line in lines:
        t = time.perf_counter()
        fenx_proc.ask(line)
        latencies.append((time.perf_counter() - t) * 1e6)
    elapsed = time.perf_counter() - total_start
    cpu = cpu_seconds(fenx_proc.proc.pid) - cpu_before
    fenx_proc.close()
    latencies.sort()
    q = lambda p: latencies[min(len(latencies) - 1, int(p * len(latencies)))]
    print("resident: %d requests in %.2f s = %.0f requests/s (one in flight); fenx's own processor time %.2f s "
          "= %.0f requests per processor-second" % (count, elapsed, count / elapsed, cpu, count / max(cpu, 1e-9)))
    print("latency us: p50 %.0f  p90 %.0f  p99 %.0f  max %.0f" % (q(0.5), q(0.9), q(0.99), latencies[-1]))

    large_requests_against_stage_a(fenx, env, large_texts(rng), stage_a_bench, core, turns)
    print("load average at the end: %.1f %.1f %.1f on %d processors" % (os.getloadavg() + (os.cpu_count(),)))


if __name__ == "__main__":
    main()
