#!/usr/bin/env python3
"""Benchmarks fenx without models: one-shot start-up as a whole process (also
in processor time, against `file --mime-type` of a small file); the
resident mode answering small requests one at a time (throughput and latency
distribution); and the resident mode answering a stream of 100 KB texts (the
next request always waiting, as stage A's benchmark always has its next text),
against stage A's own speed on the very same texts when the stage-A benchmark
program is given.

Usage: fenx_resident.py path/to/fenx [requests] [--stage-a path/to/stage_a_bench]

Answers are read through a buffered reader (whole blocks per read), so the
figures measure fenx and not the reader. Throughput is given against the wall
clock and against the processor time that fenx itself used (the machine may be
shared; the second figure is the steadier one)."""
import glob
import io
import json
import os
import random
import resource
import statistics
import subprocess
import sys
import tempfile
import threading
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
LARGE_ROUNDS = 5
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


def stage_a_speed(stage_a_bench, texts):
    folder = tempfile.mkdtemp()
    for i, text in enumerate(texts):
        with open(os.path.join(folder, "text%03d.txt" % i), "w", encoding="utf-8") as f:
            f.write(text)
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    out = subprocess.run([stage_a_bench, "run", folder, "--min-seconds", "5"], check=True, capture_output=True,
                         text=True).stdout
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    result = json.loads(out.strip().splitlines()[-1])
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    # The program makes one pass more than it counts (the first compiles the
    # patterns).
    return result["mb_per_second"], result["bytes"] * (result["passes"] + 1) / cpu / 1e6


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

    texts = large_texts(rng)
    requests = [(json.dumps({"text": text}, ensure_ascii=False) + "\n").encode() for text in texts]
    text_bytes = sum(len(t.encode()) for t in texts)
    # `--speed fast` keeps fenx at normal priority, the stage-A program's own,
    # so that on a busy machine the wall clocks compare too.
    fenx_proc = Resident(fenx, env, ["--speed", "fast"])
    fenx_proc.ask(requests[0])  # compiles the patterns
    # The requests go in from a thread of their own while the answers are
    # read, so that fenx always has the next request waiting, as stage A's
    # own benchmark has its next text: the figure is fenx's speed, not the
    # round trip through this script (which a loaded machine stretches by
    # descheduling fenx between requests).
    stream = [request for _ in range(LARGE_ROUNDS) for request in requests]
    cpu_before = cpu_seconds(fenx_proc.proc.pid)
    start = time.perf_counter()
    writer = threading.Thread(target=lambda: [fenx_proc.proc.stdin.write(r) for r in stream])
    writer.start()
    for _ in stream:
        answer = fenx_proc.reader.readline()
        if not answer.startswith(b'{"item_id"'):
            sys.exit("unexpected answer: %r" % answer[:200])
    writer.join()
    elapsed = time.perf_counter() - start
    cpu = cpu_seconds(fenx_proc.proc.pid) - cpu_before
    fenx_proc.close()
    wall_speed = text_bytes * LARGE_ROUNDS / elapsed / 1e6
    cpu_speed = text_bytes * LARGE_ROUNDS / max(cpu, 1e-9) / 1e6
    print("resident, %d texts of 100 KB x %d rounds: %.1f MB/s (wall), %.1f MB/s of fenx's processor time"
          % (len(texts), LARGE_ROUNDS, wall_speed, cpu_speed))
    if stage_a_bench:
        speed, cpu_stage_a = stage_a_speed(stage_a_bench, texts)
        print("stage A alone on the same texts: %.1f MB/s (wall), %.1f MB/s of its processor time; "
              "resident / stage A = %.2f (wall), %.2f (processor time)"
              % (speed, cpu_stage_a, wall_speed / speed, cpu_speed / cpu_stage_a))
    print("load average at the end: %.1f %.1f %.1f on %d processors" % (os.getloadavg() + (os.cpu_count(),)))


if __name__ == "__main__":
    main()
