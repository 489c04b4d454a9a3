#!/usr/bin/env python3
"""Renders the labelled capture set with Debian's fonts into a folder.

Where render_ocr_set.py holds small, tidy screenshots, this set holds the
captures that are hard for a reader sized for them: 4K and 5K desktops and
2880 x 1800 laptop screens with 12 to 16 px text, tall scrolling captures,
long one-line banners, transparent PNGs, photos stored turned with an EXIF
orientation, dark mode, terminals, code editors with their punctuation,
spreadsheets with grid lines and chats. Every image NAME.EXT comes with
NAME.txt, the text it shows in reading order (columns whole, then rows top to
bottom, each left to right).

The texts are drawn from word lists by a seeded generator: `--held-out`
renders the same classes with other words, sizes and seeds, so that a reader
tuned on the first set is checked on a second one it has not seen.

`--class CLASS` renders only the images of one size class (small: up to
1280 px on the long side, medium: up to 2880 px, large: above, tall: three
times as high as wide or more), so that each class can be checked on its own.

usage: render_capture_set.py OUTPUT_FOLDER [--held-out] [--class CLASS] | --missing-fonts
"""
import functools
import random
import sys
from pathlib import Path

from PIL import Image, ImageDraw, ImageFilter, ImageFont

FONTS = {
    "sans": "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "sans_bold": "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "mono": "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
    "liberation": "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
    "liberation_mono": "/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf",
    "serif": "/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf",
    "noto": "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
    "han": "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
}

WORDS = (
    "account archive before budget calendar change client contract daily delivery design draft every export "
    "family february files folder friday future garden group holiday invoice journal kitchen label letter "
    "library local market meeting member message monday morning notes office online order outside payment "
    "people phone picture planning project quarter receipt record report review sales schedule second "
    "service settings shared shipping single status storage summer support system table team thursday "
    "ticket today travel tuesday update upload value vendor version weekly window winter working yearly"
).split()
HELD_OUT_WORDS = (
    "address agenda answer backup balance battery billing border bridge camera cancel carbon center chapter "
    "cinema coffee column comment copy corner country credit custom danger debit device dinner doctor domain "
    "editor engine evening event factory filter finance forest format garage harbor health history hotel "
    "import income island jacket ladder launch lesson manual method mirror mobile museum network number "
    "option orange packet parcel pencil permit planet player pocket profile public puzzle random refund "
    "region remote rental river saturday screen search sector signal sister socket source spring station"
).split()
# Simplified Chinese words of screen text, read by PP-OCR's own dictionary.
HAN_WORDS = "会议 文件 同步 设置 下载 账户 付款 订单 发票 时间 明天 今天 项目 报告 团队 消息 图片 备份 设备 网络 客户 合同".split()
HAN_HELD_OUT_WORDS = "日程 邮件 上传 密码 余额 快递 地址 价格 购物 电话 朋友 旅行 天气 医生 学校 工作 家庭 音乐 电影 新闻 城市 银行".split()
NAMES = ["Maria", "Sam", "Ines", "Tomas", "Yuki", "Omar", "Lena", "Priya", "Jonas", "Chloe"]
MONTHS = ["January", "March", "April", "June", "July", "August", "October", "November"]
DAYS = ["Monday", "Tuesday", "Wednesday", "Thursday", "Friday"]


class Texts:
    """Deterministic lines of plausible screen text."""

    def __init__(self, seed, words):
        self.rng = random.Random(seed)
        self.words = words

    def words_line(self, low, high):
        n = self.rng.randint(low, high)
        line = " ".join(self.rng.choice(self.words) for _ in range(n))
        return line[0].upper() + line[1:]

    def sentence(self, low=5, high=9):
        return self.words_line(low, high) + self.rng.choice([".", ".", "!", "?"])

    def date(self):
        return f"{self.rng.choice(DAYS)}, {self.rng.choice(MONTHS)} {self.rng.randint(1, 28)}"

    def price(self):
        return f"${self.rng.randint(1, 999)}.{self.rng.randint(0, 99):02d}"

    def name(self):
        return self.rng.choice(NAMES)


@functools.lru_cache(maxsize=None)
def font(name, px):
    return ImageFont.truetype(FONTS[name], px)


class Page:
    """A canvas that records each line it draws, in reading order."""

    def __init__(self, width, height, background=(255, 255, 255), mode="RGB"):
        self.image = Image.new(mode, (width, height), background)
        self.draw = ImageDraw.Draw(self.image)
        self.lines = []
        self.extension = "png"
        self.save_options = {}

    def text(self, x, y, line, face, colour=(20, 20, 20)):
        self.draw.text((x, y), line, font=face, fill=colour)
        self.lines.append(line)

    def box(self, rect, fill, outline=None, width=1):
        self.draw.rectangle(rect, fill=fill, outline=outline, width=width)


LIGHT = {"bg": (243, 244, 246), "window": (255, 255, 255), "bar": (229, 231, 235), "ink": (17, 24, 39),
         "muted": (75, 85, 99), "title": (17, 24, 39)}
DARK = {"bg": (17, 17, 20), "window": (30, 31, 36), "bar": (45, 46, 52), "ink": (229, 231, 235),
        "muted": (170, 174, 182), "title": (240, 240, 240)}


def window(page, texts, x, y, w, rows, px, theme, face="sans"):
    """A window with a title bar and `rows` lines of text; returns its bottom."""
    line_h = int(px * 1.9)
    h = px * 3 + rows * line_h + px
    page.box((x, y, x + w, y + h), theme["window"], outline=theme["bar"])
    page.box((x, y, x + w, y + px * 2), theme["bar"])
    page.text(x + px, y + px // 3, texts.words_line(2, 3), font(face, px), theme["title"])
    ty = y + px * 3
    for _ in range(rows):
        kind = texts.rng.random()
        if kind < 0.15:
            line = f"{texts.name()} paid {texts.price()} on {texts.date()}"
        elif kind < 0.25:
            line = f"Delivery: {texts.date()}, {texts.rng.randint(8, 11)} am"
        else:
            line = texts.sentence(4, max(5, w // (px * 6)))
        page.text(x + px, ty, line, font(face, px), theme["ink"])
        ty += line_h
    return y + h


def desktop(width, height, px, theme, texts, face="sans"):
    page = Page(width, height, theme["bg"])
    # A menu bar, then two columns of windows: the left column is read first.
    page.box((0, 0, width, px * 2), theme["bar"])
    page.text(px, px // 3, texts.words_line(3, 4), font(face, px), theme["ink"])
    column_w = width // 2 - 3 * px * 2
    for column in range(2):
        x = px * 3 + column * (width // 2)
        y = px * 5
        while True:
            rows = texts.rng.randint(6, 12)
            needed = px * 4 + rows * int(px * 1.9)
            if y + needed > height - px * 3:
                break
            y = window(page, texts, x, y, column_w, rows, px, theme, face) + px * 4
    return page


def tall_scroll(width, height, px, texts, face="noto"):
    page = Page(width, height, (255, 255, 255))
    y = px
    margin = px
    while y + px * 3 < height:
        page.text(margin, y, texts.sentence(3, max(4, width // (px * 7))), font(face, px))
        y += int(px * 2.2)
    return page


def tall_chat(width, height, px, texts, theme):
    page = Page(width, height, theme["bg"])
    y = px
    left = True
    while y + px * 5 < height:
        line = texts.sentence(3, 6) if texts.rng.random() > 0.2 else f"Lunch at {texts.rng.randint(11, 13)}:30, {texts.price()} each?"
        face = font("sans", px)
        w = int(page.draw.textlength(line, font=face)) + 2 * px
        x = px if left else width - w - px
        colour = (229, 231, 235) if left else (37, 99, 235)
        if theme is DARK:
            colour = (55, 56, 62) if left else (30, 80, 200)
        page.draw.rounded_rectangle((x, y, x + w, y + int(px * 2.2)), radius=px // 2, fill=colour)
        ink = (255, 255, 255) if (not left or theme is DARK) else (17, 24, 39)
        page.text(x + px, y + px // 2, line, face, ink)
        y += int(px * 3.2)
        left = not left
    return page


def banner(width, height, px, texts):
    page = Page(width, height, (254, 243, 199))
    line = " ".join([texts.sentence(5, 7), texts.sentence(5, 7), texts.sentence(4, 6), texts.sentence(4, 6)])
    face = font("sans", px)
    while page.draw.textlength(line, font=face) > width - 2 * px:
        line = line.rsplit(" ", 1)[0]
    page.text(px, (height - px) // 2 - px // 6, line, face, (120, 53, 15))
    return page


def transparent(width, height, px, texts, ink, mode="RGBA"):
    background = (0, 0, 0, 0) if mode == "RGBA" else (0, 0)
    page = Page(width, height, background, mode)
    face = font("sans_bold", px)
    colour = ink if mode == "RGBA" else (ink[0], 255)
    for i in range(3):
        page.text(px, px + i * int(px * 1.8), texts.sentence(3, 5), face, colour)
    return page


def photo_turned(orientation, texts):
    """Text on a noisy paper, stored turned so that EXIF `orientation` shows it upright."""
    width, height = 900, 420
    page = Page(width, height)
    rng = random.Random(texts.rng.randint(0, 1 << 30))
    values = []
    for y in range(height):
        for x in range(width):
            base = 210 + int(25 * x / width) - int(20 * y / height)
            n = rng.randint(-10, 10)
            values.append((base + n, base - 4 + n, base - 14 + n))
    page.image.putdata(values)
    face = font("sans_bold", 30)
    for i in range(3):
        page.text(50, 50 + i * 110, texts.words_line(3, 4).upper(), face, (30, 30, 45))
    page.image = page.image.filter(ImageFilter.GaussianBlur(0.6))
    # The stored pixels are the shown ones turned back.
    undo = {3: Image.Transpose.ROTATE_180, 6: Image.Transpose.ROTATE_90, 8: Image.Transpose.ROTATE_270}
    page.image = page.image.transpose(undo[orientation])
    exif = Image.Exif()
    exif[0x0112] = orientation
    exif[0x010F] = "Phone Maker"
    page.extension = "jpg"
    page.save_options = {"exif": exif, "quality": 92}
    return page


def terminal(texts, theme, px=15, width=1400, height=760):
    page = Page(width, height, (12, 12, 12) if theme is DARK else (250, 250, 250))
    ink = (204, 204, 204) if theme is DARK else (30, 30, 30)
    face = font("mono", px)
    paths = ["src/main.rs", "docs/notes.md", "build/out.log", "tests/run.sh", "assets/logo.svg"]
    rows = []
    for _ in range(8):
        pick = texts.rng.random()
        if pick < 0.3:
            rows.append(f"$ git commit -m \"{texts.words_line(2, 4).lower()}\"")
        elif pick < 0.5:
            rows.append(f"$ ls -la {texts.rng.choice(paths)}")
        elif pick < 0.7:
            rows.append(f"-rw-r--r-- 1 {texts.name().lower()} staff {texts.rng.randint(100, 99999)} {texts.rng.choice(MONTHS)[:3]} {texts.rng.randint(1, 28)} {texts.rng.choice(paths)}")
        else:
            rows.append(f"[{texts.rng.randint(1, 9)}/9] Compiling {texts.rng.choice(texts.words)} v0.{texts.rng.randint(1, 30)}.{texts.rng.randint(0, 9)}")
    for i, row in enumerate(rows):
        page.text(px, px + i * int(px * 1.7), row, face, ink)
    return page


def code_editor(texts, theme, px=15, width=1500, height=760):
    page = Page(width, height, (30, 30, 30) if theme is DARK else (255, 255, 255))
    ink = (212, 212, 212) if theme is DARK else (36, 41, 46)
    face = font("mono", px)
    name = texts.rng.choice(texts.words)
    other = texts.rng.choice(texts.words)
    rows = [
        f"def load_{name}(path, limit=10):",
        f"    items = read_{other}(path, mode=\"rb\")",
        f"    if not items or len(items) > limit:",
        f"        raise ValueError(f\"bad {name}: {{path}}\")",
        f"    return [x.strip() for x in items], {{\"count\": len(items)}}",
        "",
        f"total = sum(price * qty for price, qty in rows)  # in $",
        f"print(\"{texts.sentence(2, 4)}\", total)",
    ]
    for i, row in enumerate(rows):
        if row:
            page.text(px * 4, px + i * int(px * 1.7), row, face, ink)
    return page


def stack_trace(texts, px=14, width=1300, height=420):
    page = Page(width, height, (255, 245, 245))
    face = font("mono", px)
    module = texts.rng.choice(texts.words)
    rows = [
        "Traceback (most recent call last):",
        f"  File \"/srv/app/{module}.py\", line {texts.rng.randint(10, 400)}, in handle",
        f"    result = process(request, retries=3)",
        f"  File \"/srv/app/{module}_io.py\", line {texts.rng.randint(10, 400)}, in process",
        f"    raise KeyError(\"{texts.rng.choice(texts.words)}\")",
        f"KeyError: '{texts.rng.choice(texts.words)}'",
    ]
    for i, row in enumerate(rows):
        page.text(px, px + i * int(px * 1.8), row, face, (120, 20, 20))
    return page


def spreadsheet(texts, rows=9, columns=5, px=14, cell_w=170, dark=False):
    cell_h = int(px * 2.2)
    width, height = columns * cell_w + 40, (rows + 1) * cell_h + 40
    page = Page(width, height, (32, 33, 36) if dark else (255, 255, 255))
    ink = (232, 234, 237) if dark else (32, 33, 36)
    grid = (95, 99, 104) if dark else (200, 200, 200)
    face = font("liberation", px)
    header = ["Item", "Q1", "Q2", "Q3", "Q4", "Total"][:columns]
    table = [header]
    for _ in range(rows):
        values = [texts.rng.randint(10, 9999) for _ in range(columns - 2)]
        table.append([texts.words_line(1, 2)] + [f"{v:,}" for v in values] + [f"${sum(values):,}"])
    for r, row in enumerate(table):
        y = 20 + r * cell_h
        if r == 0:
            page.box((20, y, 20 + columns * cell_w, y + cell_h), (60, 64, 67) if dark else (241, 243, 244))
        for c, value in enumerate(row):
            page.text(20 + c * cell_w + px // 2, y + (cell_h - px) // 2 - 2, value, face, ink)
    # Row by row, each row left to right, the way a table is read.
    page.lines = [" ".join(row) for row in table]
    for r in range(len(table) + 1):
        page.draw.line((20, 20 + r * cell_h, 20 + columns * cell_w, 20 + r * cell_h), fill=grid)
    for c in range(columns + 1):
        page.draw.line((20 + c * cell_w, 20, 20 + c * cell_w, 20 + len(table) * cell_h), fill=grid)
    return page


def latin_ui(texts, theme, px=16, width=1100, height=520):
    page = Page(width, height, theme["window"])
    face = font("sans", px)
    rows = [
        f"Sync your clipboard across {texts.rng.randint(2, 5)} devices.",
        f"Meet {texts.name()} for lunch at {texts.rng.randint(11, 13)}:15.",
        f"Expected delivery: {texts.date()}.",
        f"Balance due: {texts.price()} (incl. tax), paid via card.",
        f"Call main() once; then run_{texts.rng.choice(texts.words)}(a, b).",
        f"Files: {texts.rng.randint(2, 90)} of {texts.rng.randint(91, 300)}, {texts.rng.randint(1, 99)}% done.",
    ]
    for i, row in enumerate(rows):
        page.text(px * 2, px * 2 + i * int(px * 2.4), row, face, theme["ink"])
    return page


def han_lines(texts, words, count):
    lines = []
    for _ in range(count):
        line = "".join(texts.rng.choice(words) for _ in range(texts.rng.randint(3, 6)))
        if texts.rng.random() < 0.3:
            line += f"{texts.rng.randint(2, 99)}个"
        lines.append(line + texts.rng.choice(["。", "？", "！", ""]))
    return lines


def han_ui(texts, words, theme, px=18, width=1000, height=460):
    """A settings page in Chinese: PP-OCR's models read Han as well as Latin."""
    page = Page(width, height, theme["window"])
    face = font("han", px)
    for i, line in enumerate(han_lines(texts, words, 7)):
        page.text(px * 2, px * 2 + i * int(px * 2.4), line, face, theme["ink"])
    return page


def han_chat(texts, words, theme, px=20, width=900, height=820):
    page = Page(width, height, theme["bg"])
    face = font("han", px)
    y, left = px, True
    for line in han_lines(texts, words, 9):
        w = int(page.draw.textlength(line, font=face)) + 2 * px
        x = px if left else width - w - px
        fill = ((55, 56, 62) if left else (30, 80, 200)) if theme is DARK else ((229, 231, 235) if left else (37, 99, 235))
        page.draw.rounded_rectangle((x, y, x + w, y + int(px * 2.2)), radius=px // 2, fill=fill)
        ink = (255, 255, 255) if (not left or theme is DARK) else (17, 24, 39)
        page.text(x + px, y + px // 2, line, face, ink)
        y += int(px * 3.2)
        left = not left
    return page


def han_desktop(texts, words, width, height, px):
    """A laptop screen with a window of Chinese notes beside one of English text."""
    page = Page(width, height, LIGHT["bg"])
    window(page, texts, px * 3, px * 5, width // 2 - 6 * px, 14, px, LIGHT)
    x, y = width // 2 + px * 3, px * 5
    page.box((x, y, width - px * 3, y + px * 40), LIGHT["window"], outline=LIGHT["bar"])
    for i, line in enumerate(han_lines(texts, words, 12)):
        page.text(x + px, y + px + i * int(px * 2.4), line, font("han", px), LIGHT["ink"])
    return page


def in_format(make, extension, **options):
    def build(texts):
        page = make(texts)
        page.extension = extension
        page.save_options = options
        return page
    return build


def capture_set(held_out):
    # Sizes and themes shift in the held-out set as the words do.
    d = 1 if held_out else 0
    han = HAN_HELD_OUT_WORDS if held_out else HAN_WORDS
    return {
        "desktop_4k_14px": lambda t: desktop(3840, 2160, 14 - d, LIGHT, t),
        "desktop_4k_dark_13px": lambda t: desktop(3840, 2160, 13 + d, DARK, t, "liberation"),
        "desktop_5k_16px": lambda t: desktop(5120, 2880, 16 - d, LIGHT, t, "noto"),
        "laptop_2880x1800_16px": lambda t: desktop(2880, 1800, 16 + d, LIGHT, t, "liberation"),
        "laptop_2880x1800_dark_14px": lambda t: desktop(2880, 1800, 14, DARK, t),
        "desktop_2560x1440_13px": lambda t: desktop(2560, 1440, 13, DARK if held_out else LIGHT, t),
        "tall_scroll_1170x8000": lambda t: tall_scroll(1170, 8000, 34 - 2 * d, t),
        "tall_scroll_828x6000": lambda t: tall_scroll(828, 6000, 24 + d, t, "sans"),
        "tall_chat_1080x5200": lambda t: tall_chat(1080, 5200, 30, t, LIGHT if d else DARK),
        "banner_3000x60": lambda t: banner(3000 + 200 * d, 60, 26, t),
        "banner_2400x44": lambda t: banner(2400, 44, 20 + d, t),
        "transparent_black_text": lambda t: transparent(900, 220, 30, t, (0, 0, 0, 255)),
        "transparent_white_text": lambda t: transparent(900, 220, 30, t, (255, 255, 255, 255)),
        "transparent_gray_alpha": lambda t: transparent(800, 200, 28, t, (10, 10, 10), "LA"),
        "transparent_blue_text": lambda t: transparent(860, 220, 28, t, (30, 64, 175, 255)),
        "exif6_photo": lambda t: photo_turned(6, t),
        "exif8_photo": lambda t: photo_turned(8, t),
        "exif3_photo": lambda t: photo_turned(3, t),
        "dark_settings": lambda t: latin_ui(t, DARK),
        "light_ui_latin": lambda t: latin_ui(t, LIGHT, 15 + d),
        "terminal_dark": lambda t: terminal(t, DARK),
        "terminal_light": lambda t: terminal(t, LIGHT, 14 + d),
        "code_editor_dark": lambda t: code_editor(t, DARK),
        "code_editor_light": lambda t: code_editor(t, LIGHT, 14),
        "stack_trace": lambda t: stack_trace(t),
        "spreadsheet_grid": lambda t: spreadsheet(t),
        "spreadsheet_grid_dark": lambda t: spreadsheet(t, rows=7, columns=6, px=13, cell_w=150, dark=True),
        "chat_light": lambda t: tall_chat(900, 900, 18, t, LIGHT),
        "chat_dark": lambda t: tall_chat(900, 900, 17 + d, t, DARK),
        "dialog_gif": in_format(lambda t: latin_ui(t, LIGHT, 15), "gif"),
        "notes_webp": in_format(lambda t: tall_scroll(900, 700, 20, t, "serif"), "webp", lossless=True),
        "form_bmp": in_format(lambda t: latin_ui(t, LIGHT, 17), "bmp"),
        "han_settings": lambda t: han_ui(t, han, LIGHT, 18 - d),
        "han_chat_dark": lambda t: han_chat(t, han, DARK, 20 + d),
        "han_notes_2880x1800": lambda t: han_desktop(t, han, 2880, 1800, 16 - d),
    }


def size_class(width, height):
    if height >= 3 * width:
        return "tall"
    long_side = max(width, height)
    if long_side <= 1280:
        return "small"
    return "medium" if long_side <= 2880 else "large"


# The class of each image not small, named up front so that one class is
# rendered without drawing the others; the rendering checks it.
CLASS_OF = {
    "desktop_4k_14px": "large",
    "desktop_4k_dark_13px": "large",
    "desktop_5k_16px": "large",
    "banner_3000x60": "large",
    "laptop_2880x1800_16px": "medium",
    "laptop_2880x1800_dark_14px": "medium",
    "desktop_2560x1440_13px": "medium",
    "banner_2400x44": "medium",
    "terminal_dark": "medium",
    "terminal_light": "medium",
    "code_editor_dark": "medium",
    "code_editor_light": "medium",
    "stack_trace": "medium",
    "tall_scroll_1170x8000": "tall",
    "tall_scroll_828x6000": "tall",
    "tall_chat_1080x5200": "tall",
    "han_notes_2880x1800": "medium",
}
SIZE_CLASSES = ("small", "medium", "large", "tall")


def main():
    if sys.argv[1:] == ["--missing-fonts"]:
        for path in FONTS.values():
            if not Path(path).exists():
                print(path)
        return
    out = Path(sys.argv[1])
    options = sys.argv[2:]
    held_out = "--held-out" in options
    only = options[options.index("--class") + 1] if "--class" in options else None
    if only is not None and only not in SIZE_CLASSES:
        sys.exit(f"unknown size class {only!r}: one of {', '.join(SIZE_CLASSES)}")
    out.mkdir(parents=True, exist_ok=True)
    for index, (name, make) in enumerate(capture_set(held_out).items()):
        declared = CLASS_OF.get(name, "small")
        if only is not None and declared != only:
            continue
        # Seeds follow the place in the set, so one class renders as in the whole set.
        seed = (1000 if held_out else 0) + index
        texts = Texts(seed, HELD_OUT_WORDS if held_out else WORDS)
        page = make(texts)
        image = page.image
        if size_class(*image.size) != declared:
            sys.exit(f"{name} is {image.size[0]} x {image.size[1]}, not {declared}")
        if page.extension in ("jpg", "bmp") and image.mode != "RGB":
            image = image.convert("RGB")
        options = dict(page.save_options)
        if page.extension == "png":
            # Lossless either way; the least compression writes a 5K desktop fastest.
            options.setdefault("compress_level", 1)
        image.save(out / f"{name}.{page.extension}", **options)
        (out / f"{name}.txt").write_text("\n".join(page.lines) + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
