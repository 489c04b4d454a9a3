#!/usr/bin/env python3
"""Renders the labelled OCR set with Debian's fonts into a folder.

Every image NAME.png comes with NAME.txt, the text it shows in reading order
(one line of the image per line of the file). The set covers what fenx meets
in practice: UI screenshots at 12 to 24 px, a receipt, 8 and 10 px text, a
two-column page, text rotated by a few degrees and a noisy photo-like shot.
Everything is deterministic: the same fonts give the same pixels.

usage: render_ocr_set.py OUTPUT_FOLDER | --missing-fonts
"""
import random
import sys
from pathlib import Path

from PIL import Image, ImageDraw, ImageFilter, ImageFont

FONTS = {
    "sans": "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "sans_bold": "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "mono": "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
    "liberation": "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
    "serif": "/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf",
    "noto": "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
}


def font(name, px):
    return ImageFont.truetype(FONTS[name], px)


class Page:
    """A canvas that records each line it draws, in drawing order."""

    def __init__(self, width, height, background=(255, 255, 255)):
        self.image = Image.new("RGB", (width, height), background)
        self.draw = ImageDraw.Draw(self.image)
        self.lines = []

    def text(self, x, y, line, face, colour=(20, 20, 20)):
        self.draw.text((x, y), line, font=face, fill=colour)
        self.lines.append(line)

    def box(self, rect, fill, outline=None):
        self.draw.rectangle(rect, fill=fill, outline=outline)


def ui_screenshot(width, height, px, face_name, title, rows):
    page = Page(width, height, (246, 247, 249))
    page.box((0, 0, width, px * 3), (52, 58, 70))
    page.text(px, px, title, font(face_name, px + 4), (255, 255, 255))
    y = px * 4
    for line in rows:
        if line.startswith("["):
            label = line.strip("[]")
            w = int(page.draw.textlength(label, font=font(face_name, px))) + 2 * px
            page.box((px, y - px // 3, px + w, y + px + px // 2), (37, 99, 235))
            page.text(2 * px, y, label, font(face_name, px), (255, 255, 255))
        else:
            page.text(px, y, line, font(face_name, px))
        y += int(px * 2.1)
    return page


def settings_16():
    return ui_screenshot(900, 420, 16, "sans", "Account settings", [
        "Two-factor authentication is turned on",
        "Recovery email: jane.doe@example.com",
        "Last sign-in: 12 March 2024 from Berlin",
        "Change password",
        "[Save changes]",
    ])


def dialog_12():
    return ui_screenshot(640, 300, 12, "liberation", "Export items", [
        "Choose a folder for the exported files.",
        "Include attachments larger than 25 MB",
        "Format: Markdown with front matter",
        "[Export 142 items]",
    ])


def banner_24():
    return ui_screenshot(1000, 420, 24, "noto", "Update available", [
        "Version 3.8.1 fixes sync on slow networks.",
        "Restart now to finish the update.",
        "[Restart now]",
    ])


def screen_1280x720():
    page = ui_screenshot(1280, 720, 18, "sans", "Inbox - Vandu Mail", [
        "From: Maria Lopez <maria@northwind.io>",
        "Subject: Invoice INV-2041 for October",
        "Hello Sam, please find the invoice attached.",
        "The total of 1,240.00 EUR is due on 30 November.",
        "Kind regards, Maria",
        "[Reply]",
    ])
    return page


def receipt():
    page = Page(380, 560)
    face = font("mono", 15)
    rows = [
        "CORNER MARKET", "12 Harbour Street", "", "Milk 1L             1.29", "Bread               2.49",
        "Coffee beans        8.99", "Apples 1kg          3.10", "", "Subtotal           15.87", "Tax 7%              1.11",
        "Total              16.98", "Visa ****4821", "Thank you for shopping!",
    ]
    y = 24
    for row in rows:
        if row:
            page.text(24, y, row, face)
        y += 36
    return page


def small_text(px):
    page = Page(420, 150)
    face = font("sans", px)
    rows = [
        "Terms apply to all orders placed online.",
        "Returns are accepted within 30 days.",
        "Contact support at help@example.org.",
        "Prices include VAT where applicable.",
    ]
    for i, row in enumerate(rows):
        page.text(10, 10 + i * (px * 2 + 4), row, face)
    return page


def two_columns():
    page = Page(1000, 520)
    face = font("serif", 17)
    left = [
        "The river rose during the night", "and by morning the lower fields", "were under water. Farmers moved",
        "their animals to the hills while", "the council opened the school hall",
        "for families who had to leave.",
    ]
    right = [
        "Repairs to the old bridge will", "start next week, the engineers", "said. Traffic is sent through",
        "the northern road until the work", "is finished, which should take", "about three months.",
    ]
    page.text(40, 30, "Local news", font("sans_bold", 22))
    for i, row in enumerate(left):
        page.text(40, 90 + i * 30, row, face)
    for i, row in enumerate(right):
        page.text(540, 90 + i * 30, row, face)
    return page


def rotated(degrees):
    page = Page(720, 300)
    face = font("sans", 22)
    rows = ["Meeting moved to Thursday", "Room 4B on the second floor", "Bring the signed contracts"]
    for i, row in enumerate(rows):
        page.text(60, 60 + i * 60, row, face)
    image = page.image.rotate(degrees, resample=Image.BICUBIC, expand=True, fillcolor=(255, 255, 255))
    page.image = image
    return page


def noisy_photo():
    width, height = 800, 360
    page = Page(width, height)
    rng = random.Random(7)
    pixels = page.image.load()
    for y in range(height):
        for x in range(width):
            base = 150 + int(70 * x / width) - int(30 * y / height)
            n = rng.randint(-18, 18)
            pixels[x, y] = (base + n, base - 10 + n, base - 25 + n)
    face = font("sans_bold", 26)
    for i, row in enumerate(["PARKING PERMIT", "Zone C valid until 31.12.2025", "Plate HB-KL 4410"]):
        page.text(50, 60 + i * 80, row, face, (25, 25, 40))
    page.image = page.image.filter(ImageFilter.GaussianBlur(0.8))
    return page


SET = {
    "ui_settings_16px": settings_16,
    "ui_dialog_12px": dialog_12,
    "ui_banner_24px": banner_24,
    "ui_screen_1280x720": screen_1280x720,
    "receipt": receipt,
    "small_text_10px": lambda: small_text(10),
    "small_text_8px": lambda: small_text(8),
    "two_columns": two_columns,
    "rotated_4deg": lambda: rotated(4),
    "rotated_8deg": lambda: rotated(-8),
    "noisy_photo": noisy_photo,
}


def main():
    if sys.argv[1:] == ["--missing-fonts"]:
        for path in FONTS.values():
            if not Path(path).exists():
                print(path)
        return
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    for name, make in SET.items():
        page = make()
        page.image.save(out / f"{name}.png")
        (out / f"{name}.txt").write_text("\n".join(page.lines) + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
