#!/usr/bin/env python3
"""Benchmarks OCR on a labelled OCR set: fenx with PP-OCR, fenx with its
Tesseract fallback only, and the tesseract CLI, image by image in turns, every
engine at the same thread count. Prints the time (median of the runs) and the
character error rate (CER, blanks collapsed) of each, then the totals by size
class: up to 1280 px on the long side, up to 2880 px, 4K and above, and tall
captures (at least three times as high as wide).

usage: ocr_bench.py path/to/fenx [--threads N] [--runs N] [--set small|captures|held-out|varied|fresh]
                    [--clock cpu|wall] [--without-fallback] [--baseline OTHER_FENX] [--only NAME...]

`--baseline` times another build of fenx on PP-OCR in the same turns
("PP-OCR base"), so that a change is measured against the build before it
under the same load.

Times are processor seconds (user and system) of each engine's process by
default: on a shared machine they change far less with the other load than
wall time does. Every engine's idle threads sleep: fenx's pools always do,
and the CLI runs with OMP_WAIT_POLICY=passive. With OpenMP's default policy
its workers spin at every join, which costs nothing in time on cores of its
own but counts as processor time, many times its work when the machine is
busy, and so would flatter fenx. Pin the run to as many cores as threads
(taskset -c 2,3 at two threads) so that the engines share them alike;
`--clock wall` ranks by elapsed time instead. Both clocks are printed in the
totals by size class.

Needs the small PP-OCRv4 models and ONNX Runtime in ~/.cache/vandu-build (as
scripts/setup.sh leaves them), Debian's eng.traineddata and the tesseract CLI.
"""
import argparse
import json
import os
import re
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
OCR_TESTS = ROOT / "vandu-fenx/tests/stage_b/ocr"
SETS = {
    "small": [OCR_TESTS / "render_ocr_set.py"],
    "captures": [OCR_TESTS / "render_capture_set.py"],
    "held-out": [OCR_TESTS / "render_capture_set.py", "--held-out"],
    "varied": [OCR_TESTS / "render_capture_set.py", "--group", "varied"],
    "fresh": [OCR_TESTS / "render_capture_set.py", "--group", "fresh"],
}
IMAGE_EXTENSIONS = (".png", ".jpg", ".gif", ".webp", ".bmp")
SIZE_CLASSES = ["up to 1280", "up to 2880", "4K and above", "tall"]
CACHE = Path.home() / ".cache/vandu-build"
PPOCR = CACHE / "ocr-models-1.4.2"
ORT = CACHE / "onnxruntime-1.24.2/libonnxruntime.so.1"
TESSDATA = Path("/usr/share/tesseract-ocr/5/tessdata/eng.traineddata")


# PP-OCR hands an image it finds no text in to the fallback, whose id the
# record then names.
PPOCR_IDS = ("ppocrv6-mobile@small", "tesseract-5-eng")


def collapse(text):
    return re.sub(r"\s+", " ", text).strip()


def cer(reference, hypothesis):
    ref, hyp = collapse(reference), collapse(hypothesis)
    previous = list(range(len(hyp) + 1))
    for i, a in enumerate(ref, 1):
        current = [i] + [0] * len(hyp)
        for j, b in enumerate(hyp, 1):
            current[j] = min(previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (a != b))
        previous = current
    return previous[-1] / max(len(ref), 1)


def models_folder(home, with_ppocr):
    models = home / "models"
    models.mkdir(parents=True)
    shutil.copy(TESSDATA, models / "eng.traineddata")
    if with_ppocr:
        shutil.copy(PPOCR / "ch_PP-OCRv4_det_infer.onnx", models / "ppocrv6-det.onnx")
        shutil.copy(PPOCR / "ch_PP-OCRv4_rec_infer.onnx", models / "ppocrv6-rec.onnx")
        keys = (PPOCR / "ppocr_keys_v1.txt").read_bytes()
        (models / "ppocrv6-keys.txt").write_bytes(b"\n" + keys + b"\n ")
    return home


CLOCK = "cpu"


def children_cpu_seconds():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def timed_run(command, env):
    """The finished process, its time on the chosen clock and on the other."""
    cpu, wall = children_cpu_seconds(), time.perf_counter()
    done = subprocess.run(command, env=env, capture_output=True, text=True, check=True)
    cpu, wall = children_cpu_seconds() - cpu, time.perf_counter() - wall
    return (cpu, wall) if CLOCK == "cpu" else (wall, cpu), done


def run_fenx(fenx, home, image, threads):
    env = dict(os.environ, VANDU_FENX_HOME=str(home), ORT_DYLIB_PATH=str(ORT), FENX_THREADS=str(threads))
    elapsed, done = timed_run([fenx, "classify", "--offline", "--compact", str(image)], env)
    record = json.loads(done.stdout)
    return elapsed, record.get("extracted_text", ""), record["model_versions"].get("ocr")


def run_cli(image, threads):
    env = dict(os.environ, OMP_THREAD_LIMIT=str(threads), OMP_WAIT_POLICY="passive")
    elapsed, done = timed_run(["tesseract", str(image), "-"], env)
    return elapsed, done.stdout, "tesseract-cli"


def size_class(image):
    from PIL import Image  # only the by-class totals need it

    with Image.open(image) as opened:
        width, height = opened.size
    if height >= 3 * width:
        return "tall"
    long_side = max(width, height)
    if long_side <= 1280:
        return "up to 1280"
    if long_side <= 2880:
        return "up to 2880"
    return "4K and above"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("fenx")
    parser.add_argument("--threads", type=int, default=2)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--set", choices=sorted(SETS), default="small")
    parser.add_argument("--clock", choices=["cpu", "wall"], default="cpu")
    parser.add_argument("--only", nargs="*", default=[], help="image names (without extension) to time")
    parser.add_argument("--without-fallback", action="store_true", help="time PP-OCR and the CLI only")
    parser.add_argument("--baseline", help="another fenx to time on PP-OCR in the same turns")
    args = parser.parse_args()
    global CLOCK
    CLOCK = args.clock

    work = Path(tempfile.mkdtemp(prefix="ocr-bench-"))
    render = SETS[args.set]
    subprocess.run(["/usr/bin/python3", str(render[0]), str(work / "set"), *map(str, render[1:])], check=True)
    ppocr_home = models_folder(work / "ppocr", True)
    tesseract_home = models_folder(work / "tesseract", False)
    engines = [
        ("PP-OCR", lambda image: run_fenx(args.fenx, ppocr_home, image, args.threads), PPOCR_IDS),
        ("fallback", lambda image: run_fenx(args.fenx, tesseract_home, image, args.threads), "tesseract-5-eng"),
        ("CLI", lambda image: run_cli(image, args.threads), "tesseract-cli"),
    ]
    if args.without_fallback:
        engines = [engine for engine in engines if engine[0] != "fallback"]
    if args.baseline:
        engines.insert(1, ("PP-OCR base", lambda image: run_fenx(args.baseline, ppocr_home, image, args.threads),
                           PPOCR_IDS))

    print(f"threads {args.threads}, median of {args.runs} runs; {args.clock} time in seconds")
    header = f"{'image':<20}" + "".join(f" {name + ' s':>11} {name + ' CER':>13}" for name, _, _ in engines)
    print(header)
    totals = {name: [0.0, 0.0] for name, _, _ in engines}
    images = sorted(p for p in (work / "set").iterdir()
                    if p.suffix in IMAGE_EXTENSIONS and (not args.only or p.stem in args.only))
    # Per class and engine: time, error rate, images, and time on the other clock.
    classes = {c: {name: [0.0, 0.0, 0, 0.0] for name, _, _ in engines} for c in SIZE_CLASSES}
    for image in images:
        expected = image.with_suffix(".txt").read_text(encoding="utf-8")
        times = {name: [] for name, _, _ in engines}
        other_times = {name: [] for name, _, _ in engines}
        texts = {}
        # In turns, so that a change in machine load touches every engine alike.
        for _ in range(args.runs):
            for name, run, model in engines:
                (elapsed, other), text, used = run(image)
                if used not in (model if isinstance(model, tuple) else (model,)):
                    sys.exit(f"{name} ran {used}, not {model}")
                times[name].append(elapsed)
                other_times[name].append(other)
                texts[name] = text
        row = f"{image.stem:<20}"
        group = classes[size_class(image)]
        for name, _, _ in engines:
            t, e = statistics.median(times[name]), cer(expected, texts[name])
            totals[name][0] += t
            totals[name][1] += e
            group[name][0] += t
            group[name][1] += e
            group[name][2] += 1
            group[name][3] += statistics.median(other_times[name])
            row += f" {t:>11.2f} {e:>13.3f}"
        print(row)
    row = f"{'mean':<20}"
    for name, _, _ in engines:
        row += f" {totals[name][0] / len(images):>11.2f} {totals[name][1] / len(images):>13.3f}"
    print(row)
    print()
    base = " PP-OCR/base" if args.baseline else ""
    other_clock = "wall" if args.clock == "cpu" else "cpu"
    print(f"{'size class':<20} {'images':>6}" + "".join(f" {name + ' s':>11} {name + ' CER':>13}" for name, _, _ in engines)
          + f" {'PP-OCR/CLI':>11}" + base + f"  ({other_clock}: PP-OCR/CLI)")
    for c in SIZE_CLASSES:
        group = classes[c]
        count = group["CLI"][2]
        if not count:
            continue
        row = f"{c:<20} {count:>6}"
        for name, _, _ in engines:
            row += f" {group[name][0]:>11.2f} {group[name][1] / count:>13.3f}"
        row += f" {group['PP-OCR'][0] / max(group['CLI'][0], 1e-9):>10.2f}x"
        if args.baseline:
            row += f" {group['PP-OCR'][0] / max(group['PP-OCR base'][0], 1e-9):>10.2f}x"
        row += f"  ({group['PP-OCR'][3] / max(group['CLI'][3], 1e-9):.2f}x)"
        print(row)
    ppocr, cli = totals["PP-OCR"][0], totals["CLI"][0]
    line = f"time against the CLI: PP-OCR {ppocr / cli:.2f}x (goal 1.5x)"
    if "fallback" in totals:
        line += f", fallback {totals['fallback'][0] / cli:.2f}x (goal 1.1x)"
    print(line)
    shutil.rmtree(work)


if __name__ == "__main__":
    main()
