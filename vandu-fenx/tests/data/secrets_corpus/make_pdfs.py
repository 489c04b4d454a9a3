#!/usr/bin/env python3
"""Turns every NAME.txt of a folder into NAME.pdf with a real PDF toolchain
(Debian's python3-reportlab), as a document printed from a text editor: one
text line a PDF line in a fixed-width font, lines longer than the page
wrapped at its edge. Reading the text back out of such a file gives what
PDF text extractors give: typographic quotes kept, armour lines joined to
the next, long tokens split across lines.

    make_pdfs.py DIR
"""
import os
import sys

from reportlab.lib.pagesizes import A4
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"
COLUMNS = 90
FONT_SIZE = 8
LEADING = 10
MARGIN = 36


def wrapped(text):
    for line in text.split("\n"):
        while len(line) > COLUMNS:
            yield line[:COLUMNS]
            line = line[COLUMNS:]
        yield line


def main():
    folder = sys.argv[1]
    pdfmetrics.registerFont(TTFont("Mono", FONT))
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".txt"):
            continue
        with open(os.path.join(folder, name), encoding="utf-8") as f:
            text = f.read()
        pdf = canvas.Canvas(os.path.join(folder, name[:-4] + ".pdf"), pagesize=A4)
        pdf.setFont("Mono", FONT_SIZE)
        y = A4[1] - MARGIN
        for line in wrapped(text):
            if y < MARGIN:
                pdf.showPage()
                pdf.setFont("Mono", FONT_SIZE)
                y = A4[1] - MARGIN
            pdf.drawString(MARGIN, y, line)
            y -= LEADING
        pdf.save()


if __name__ == "__main__":
    main()
