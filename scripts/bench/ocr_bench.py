#!/usr/bin/env python3
"""Benchmarks OCR on the labelled OCR set: fenx with PP-OCR, fenx with its
Tesseract fallback only, and the tesseract CLI, image by image in turns, every
engine at the same thread count. Prints the time (median of the runs) and the
character error rate (CER, blanks collapsed) of each.

usage: ocr_bench.py path/to/fenx [--threads N] [--runs N]

Needs the small PP-OCRv4 models and ONNX Runtime in ~/.cache/vandu-build (as
scripts/setup.sh leaves them), Debian's eng.traineddata and the tesseract CLI.
"""
import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
RENDER = ROOT / "vandu-fenx/tests/stage_b/ocr/render_ocr_set.py"
CACHE = Path.home() / ".cache/vandu-build"
PPOCR = CACHE / "ocr-models-1.4.2"
ORT = CACHE / "onnxruntime-1.24.2/libonnxruntime.so.1"
TESSDATA = Path("/usr/share/tesseract-ocr/5/tessdata/eng.traineddata")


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


def run_fenx(fenx, home, image, threads):
    env = dict(os.environ, VANDU_FENX_HOME=str(home), ORT_DYLIB_PATH=str(ORT), FENX_THREADS=str(threads))
    start = time.perf_counter()
    done = subprocess.run([fenx, "classify", "--offline", "--compact", str(image)], env=env,
                          capture_output=True, text=True, check=True)
    elapsed = time.perf_counter() - start
    record = json.loads(done.stdout)
    return elapsed, record.get("extracted_text", ""), record["model_versions"].get("ocr")


def run_cli(image, threads):
    env = dict(os.environ, OMP_THREAD_LIMIT=str(threads))
    start = time.perf_counter()
    done = subprocess.run(["tesseract", str(image), "-"], env=env, capture_output=True, text=True, check=True)
    return time.perf_counter() - start, done.stdout, "tesseract-cli"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("fenx")
    parser.add_argument("--threads", type=int, default=2)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()

    work = Path(tempfile.mkdtemp(prefix="ocr-bench-"))
    subprocess.run(["/usr/bin/python3", str(RENDER), str(work / "set")], check=True)
    ppocr_home = models_folder(work / "ppocr", True)
    tesseract_home = models_folder(work / "tesseract", False)
    engines = [
        ("PP-OCR", lambda image: run_fenx(args.fenx, ppocr_home, image, args.threads), "ppocrv6-mobile@small"),
        ("fallback", lambda image: run_fenx(args.fenx, tesseract_home, image, args.threads), "tesseract-5-eng"),
        ("CLI", lambda image: run_cli(image, args.threads), "tesseract-cli"),
    ]

    print(f"threads {args.threads}, median of {args.runs} runs; time in seconds")
    header = f"{'image':<20}" + "".join(f" {name + ' s':>11} {name + ' CER':>13}" for name, _, _ in engines)
    print(header)
    totals = {name: [0.0, 0.0] for name, _, _ in engines}
    images = sorted((work / "set").glob("*.png"))
    for image in images:
        expected = image.with_suffix(".txt").read_text(encoding="utf-8")
        times = {name: [] for name, _, _ in engines}
        texts = {}
        # In turns, so that a change in machine load touches every engine alike.
        for _ in range(args.runs):
            for name, run, model in engines:
                elapsed, text, used = run(image)
                if used != model:
                    sys.exit(f"{name} ran {used}, not {model}")
                times[name].append(elapsed)
                texts[name] = text
        row = f"{image.stem:<20}"
        for name, _, _ in engines:
            t, e = statistics.median(times[name]), cer(expected, texts[name])
            totals[name][0] += t
            totals[name][1] += e
            row += f" {t:>11.2f} {e:>13.3f}"
        print(row)
    row = f"{'mean':<20}"
    for name, _, _ in engines:
        row += f" {totals[name][0] / len(images):>11.2f} {totals[name][1] / len(images):>13.3f}"
    print(row)
    ppocr, fallback, cli = (totals[n][0] for n in ("PP-OCR", "fallback", "CLI"))
    print(f"time against the CLI: PP-OCR {ppocr / cli:.2f}x (goal 1.5x), fallback {fallback / cli:.2f}x (goal 1.1x)")
    shutil.rmtree(work)


if __name__ == "__main__":
    main()
