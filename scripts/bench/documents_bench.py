#!/usr/bin/env python3
"""Benchmarks what documents cost fenx: crafted ones (office files of empty
markup that inflate to hundreds of megabytes, HTML with a script that never
ends, a 40 MB page without line breaks, deep nesting) and ordinary ones
(office files and pages full of text, a long PDF), each against the plain
work on the same bytes.

Usage: documents_bench.py path/to/fenx [--keep DIR]

For each document it prints fenx's processor time (user + system, which a
shared machine disturbs less than the wall clock), its wall time, its peak
memory, and the ratio to the baseline, as measured and with fenx's own
start-up taken off (which decides the figure for a small document):
  - office files: inflating every member with zlib (Python's zipfile);
  - HTML pages: fenx reading the same bytes as a plain text (`--kind string`:
    read, hashed, analysed by stage A);
  - PDF: pdftotext (poppler-utils) on the same file.
Every file is made here; nothing is downloaded."""
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

EMPTY_PARAGRAPH = b'<a:p><a:r><a:rPr lang="en-US" dirty="0"/><a:t></a:t></a:r></a:p>'
EMPTY_RUN = b'<w:p><w:r><w:rPr><w:b/></w:rPr><w:t xml:space="preserve"></w:t></w:r></w:p>'
STARTS = 9
WORDS = ("the quarterly report shows revenue growth across all regions while costs stayed flat and the "
         "team shipped the new onboarding flow on schedule ").split()


def write_member(archive, name, head, unit, size, tail):
    with archive.open(name, "w") as member:
        member.write(head)
        block = unit * max(1, (1 << 20) // len(unit))
        written = 0
        while written < size:
            member.write(block)
            written += len(block)
        member.write(tail)


def office(path, kind, parts, part_bytes, unit):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        z.writestr("[Content_Types].xml", "<Types/>")
        if kind == "pptx":
            z.writestr("ppt/presentation.xml", "<p:presentation/>")
            for i in range(1, parts + 1):
                write_member(z, "ppt/slides/slide%d.xml" % i, b"<p:sld><p:cSld><p:spTree>", unit, part_bytes,
                             b"</p:spTree></p:cSld></p:sld>")
        elif kind == "docx":
            write_member(z, "word/document.xml", b"<w:document><w:body>", unit, part_bytes, b"</w:body></w:document>")
        else:
            z.writestr("xl/workbook.xml", "<workbook/>")
            write_member(z, "xl/sharedStrings.xml", b"<sst>", unit, part_bytes, b"</sst>")


def text_paragraphs(count):
    out = []
    for i in range(count):
        out.append(" ".join(WORDS[(i + k) % len(WORDS)] for k in range(40)))
    return out


def long_pdf(paragraphs, lines_per_page=60):
    """A PDF of many pages of Helvetica text, one paragraph's start a line."""
    pages = [paragraphs[i:i + lines_per_page] for i in range(0, len(paragraphs), lines_per_page)]
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>", None, b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"]
    kids = []
    for lines in pages:
        content = b"BT /F1 9 Tf 11 TL 40 800 Td " + b"".join(
            b"(" + line[:95].encode() + b") Tj T* " for line in lines) + b"ET"
        objects.append(b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream")
        objects.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents %d 0 R "
                       b"/Resources << /Font << /F1 3 0 R >> >> >>" % len(objects))
        kids.append(len(objects))
    objects[1] = b"<< /Type /Pages /Kids [" + b" ".join(b"%d 0 R" % k for k in kids) + b"] /Count %d >>" % len(kids)
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return bytes(out)


def make_corpus(folder):
    files = {}

    def put(name, data):
        path = os.path.join(folder, name)
        with open(path, "wb") as f:
            f.write(data)
        files[name] = path

    office(os.path.join(folder, "bomb-slides.pptx"), "pptx", 10, 32 << 20, EMPTY_PARAGRAPH)
    files["bomb-slides.pptx"] = os.path.join(folder, "bomb-slides.pptx")
    office(os.path.join(folder, "bomb-runs.docx"), "docx", 1, 300 << 20, EMPTY_RUN)
    files["bomb-runs.docx"] = os.path.join(folder, "bomb-runs.docx")
    office(os.path.join(folder, "bomb-strings.xlsx"), "xlsx", 1, 300 << 20, b"<si><t></t></si>")
    files["bomb-strings.xlsx"] = os.path.join(folder, "bomb-strings.xlsx")
    paragraphs = "".join("<w:p><w:r><w:t>%s</w:t></w:r></w:p>" % p for p in text_paragraphs(20000)).encode()
    with zipfile.ZipFile(os.path.join(folder, "report.docx"), "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", "<Types/>")
        z.writestr("word/document.xml", b"<w:document><w:body>" + paragraphs + b"</w:body></w:document>")
    files["report.docx"] = os.path.join(folder, "report.docx")

    page = b"<!DOCTYPE html><html><head><title>Report</title></head><body><p>Visible words of the page</p>"
    put("unclosed-script.html", page + b"<script>" + b"var x = 1; if (a < b) { c = '</scr' + 'ipt>'; }\n" * 800000)
    put("long-script.html", page + b"<script>" + b"h" * 11000000 + b"</script><p>Closing words</p></body></html>")
    spans = bytearray(page)
    i = 0
    while len(spans) < 40_000_000:
        spans += b"<span>word%d text</span> " % (i % 1000)
        i += 1
    put("line-free.html", bytes(spans) + b"</body></html>")
    markup = bytearray(page)
    while len(markup) < 40_000_000:
        markup += b'<div class="c"><span data-x="1"></span></div>'
    put("markup-only.html", bytes(markup) + b"</body></html>")
    put("deep-nesting.html", page + b"<div>" * 2_000_000)
    put("article.html", page + "".join("<p>%s</p>\n" % p for p in text_paragraphs(20000)).encode())

    put("manual.pdf", long_pdf(text_paragraphs(24000)))
    return files


def run_measured(args, env):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    proc = subprocess.Popen(args, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    out, err = proc.communicate()
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    if proc.returncode != 0:
        sys.exit("%s failed: %s" % (" ".join(args), err.decode(errors="replace")[:500]))
    return cpu, wall, out


def peak_of(args, env):
    """Peak memory (KiB) of one run, through a fresh waiting shell."""
    out = subprocess.run(["/usr/bin/time", "-f", "%M"] + args, env=env, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, text=True).stderr.strip().splitlines()
    return int(out[-1])


def inflate_cpu(path):
    start = time.process_time()
    with zipfile.ZipFile(path) as z:
        for info in z.infolist():
            with z.open(info) as member:
                while member.read(1 << 20):
                    pass
    return time.process_time() - start


def main():
    args = sys.argv[1:]
    keep = None
    if "--keep" in args:
        at = args.index("--keep")
        keep = args[at + 1]
        del args[at:at + 2]
    fenx = os.path.abspath(args[0])
    folder = keep or tempfile.mkdtemp()
    os.makedirs(folder, exist_ok=True)
    home = tempfile.mkdtemp()
    env = dict(os.environ, VANDU_FENX_HOME=home, HOME=home)
    files = make_corpus(folder)
    # What starting fenx costs on its own: small documents cost little more,
    # so their ratio is also given with it taken off.
    starts = sorted(run_measured([fenx, "classify", "--no-ml", "--text", "x"], env)[0] for _ in range(STARTS))
    start_cpu = starts[len(starts) // 2]
    print("fenx start-up (classify --no-ml --text x): %.3fs of processor time (median of %d)" % (start_cpu, STARTS))
    print("%-22s %9s %9s %9s %9s %11s %7s %9s" % ("document", "bytes", "fenx cpu", "fenx wall", "peak MiB",
                                                  "baseline", "ratio", "net ratio"))
    for name, path in files.items():
        size = os.path.getsize(path)
        cpu, wall, out = run_measured([fenx, "classify", "--no-ml", "--compact", path], env)
        peak = peak_of([fenx, "classify", "--no-ml", "--compact", path], env) / 1024
        if name.endswith((".pptx", ".docx", ".xlsx")):
            base, label = inflate_cpu(path), "inflate"
        elif name.endswith(".pdf"):
            base, _, _ = run_measured(["pdftotext", path, os.path.join(folder, "out.txt")], env)
            label = "pdftotext"
        else:
            base, _, _ = run_measured([fenx, "classify", "--no-ml", "--compact", "--kind", "string", path], env)
            label = "as text"
        print("%-22s %9d %8.2fs %8.2fs %9.0f %6.2fs %-4s %6.2f %9.2f"
              % (name, size, cpu, wall, peak, base, label[:4], cpu / max(base, 1e-3),
                 max(cpu - start_cpu, 0.0) / max(base, 1e-3)))
    print("load average at the end: %.1f %.1f %.1f on %d processors" % (os.getloadavg() + (os.cpu_count(),)))
    if not keep:
        shutil.rmtree(folder)
    shutil.rmtree(home)


if __name__ == "__main__":
    main()
