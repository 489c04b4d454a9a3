#!/usr/bin/env python3
"""Benchmarks fenx without models: the resident mode answering one request at
a time (throughput and latency distribution), and one-shot start-up as a
whole process. Usage: fenx_resident.py path/to/fenx [requests]"""
import json
import os
import random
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


def main():
    fenx = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 10000
    rng = random.Random(7)
    home = tempfile.mkdtemp()
    env = dict(os.environ, VANDU_FENX_HOME=home)

    starts = []
    for _ in range(50):
        t = time.perf_counter()
        subprocess.run([fenx, "classify", "--no-ml", "--text", "x"], env=env, stdout=subprocess.DEVNULL, check=True)
        starts.append((time.perf_counter() - t) * 1000)

    proc = subprocess.Popen([fenx, "classify", "--no-ml", "--serve"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            env=env, bufsize=0)
    lines = [(json.dumps({"text": rng.choice(SAMPLES)}) + "\n").encode() for _ in range(count)]
    latencies = []
    reader = proc.stdout
    total_start = time.perf_counter()
    for line in lines:
        t = time.perf_counter()
        proc.stdin.write(line)
        answer = reader.readline()
        latencies.append((time.perf_counter() - t) * 1e6)
        if not answer.startswith(b'{"item_id"'):
            sys.exit("unexpected answer: %r" % answer[:200])
    elapsed = time.perf_counter() - total_start
    proc.stdin.close()
    proc.wait()

    latencies.sort()
    q = lambda p: latencies[min(len(latencies) - 1, int(p * len(latencies)))]
    print("one-shot start-up (classify --no-ml --text x): median %.2f ms, p90 %.2f ms"
          % (statistics.median(starts), sorted(starts)[int(0.9 * len(starts))]))
    print("resident: %d requests in %.2f s = %.0f requests/s (one in flight)" % (count, elapsed, count / elapsed))
    print("latency us: p50 %.0f  p90 %.0f  p99 %.0f  max %.0f" % (q(0.5), q(0.9), q(0.99), latencies[-1]))


if __name__ == "__main__":
    main()
