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
`--group varied` renders a third group of the same classes that shares
neither faces, sizes, themes nor contents with the other two: serif and
narrow faces, a wallpaper with a few windows, a terminal in another
monospaced face, currencies in a grid, chat bubbles with pictographs and
times, Java stack traces, code full of brackets.

`--group fresh` renders a fourth group, drawn after the reader's rules were
written and tuned on none of them: other faces (condensed, oblique,
italic, bold monospaced), interfaces drawn at 1.25, 1.5 and 2 times their
size, sentences in French, German, Spanish, Portuguese, Italian and Dutch
with their accents, code thick with operators, tables with and without grid
lines, photos stored mirrored or turned by an EXIF orientation in JPEG, PNG
and WebP, text with a shadow or half transparent on a transparent canvas,
long banners and tall chats.

`--class CLASS` renders only the images of one size class (small: up to
1280 px on the long side, medium: up to 2880 px, large: above, tall: three
times as high as wide or more), so that each class can be checked on its own.

usage: render_capture_set.py OUTPUT_FOLDER [--held-out | --group own|held-out|varied|fresh] [--class CLASS]
       render_capture_set.py --missing-fonts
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
    "dejavu_serif": "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",
    "noto_serif": "/usr/share/fonts/truetype/noto/NotoSerif-Regular.ttf",
    "noto_serif_bold": "/usr/share/fonts/truetype/noto/NotoSerif-Bold.ttf",
    "noto_display": "/usr/share/fonts/truetype/noto/NotoSansDisplay-Regular.ttf",
    "narrow_bold": "/usr/share/fonts/truetype/liberation/LiberationSansNarrow-Bold.ttf",
    "serif_bold": "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf",
}
# The fresh group's faces, some of them from fonts-dejavu-extra: the tested
# groups (and --missing-fonts) need only the faces above.
FRESH_FONTS = {
    "condensed": "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf",
    "condensed_bold": "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf",
    "oblique": "/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf",
    "mono_bold": "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf",
    "serif_condensed": "/usr/share/fonts/truetype/dejavu/DejaVuSerifCondensed.ttf",
    "liberation_bold": "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf",
    "liberation_italic": "/usr/share/fonts/truetype/liberation/LiberationSans-Italic.ttf",
    "serif_italic": "/usr/share/fonts/truetype/liberation/LiberationSerif-Italic.ttf",
    "liberation_mono_bold": "/usr/share/fonts/truetype/liberation/LiberationMono-Bold.ttf",
    "narrow": "/usr/share/fonts/truetype/liberation/LiberationSansNarrow-Regular.ttf",
    "noto_italic": "/usr/share/fonts/truetype/noto/NotoSans-Italic.ttf",
    "noto_bold": "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf",
    "noto_serif_display": "/usr/share/fonts/truetype/noto/NotoSerifDisplay-Regular.ttf",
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
VARIED_WORDS = (
    "airport album almond anchor apron arrow autumn avenue bakery basket beacon bicycle blanket blossom "
    "bottle breeze brick buffer butter cable canvas carpet castle cellar cherry circle cloud cluster compass "
    "cookie cotton crystal cursor desert diary dolphin drawer eagle elbow fabric falcon feather fence figure "
    "fossil galaxy ginger glacier granite gravel helmet honey horizon insect jungle kernel kettle lantern "
    "lemon lizard magnet marble meadow melon needle nickel noodle oyster paddle palace pepper pillow pixel "
    "pumpkin quartz rabbit rocket saddle salmon shadow silver spider sponge sugar summit tablet temple "
    "thunder timber tomato tunnel turtle velvet violet walnut whistle wizard yogurt zipper"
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
    return ImageFont.truetype(FONTS.get(name) or FRESH_FONTS[name], px)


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


def dark_banner(width, height, px, texts):
    page = Page(width, height, (30, 41, 82))
    line = " ".join(texts.sentence(4, 7) for _ in range(6))
    face = font("sans_bold", px)
    while page.draw.textlength(line, font=face) > width - 2 * px:
        line = line.rsplit(" ", 1)[0]
    page.text(px, (height - px) // 2 - px // 6, line, face, (250, 250, 250))
    return page


def transparent(width, height, px, texts, ink, mode="RGBA"):
    background = (0, 0, 0, 0) if mode == "RGBA" else (0, 0)
    page = Page(width, height, background, mode)
    face = font("sans_bold", px)
    colour = ink if mode == "RGBA" else (ink[0], 255)
    for i in range(3):
        page.text(px, px + i * int(px * 1.8), texts.sentence(3, 5), face, colour)
    return page


def photo_turned(orientation, texts, face_name="sans_bold"):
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
    face = font(face_name, 30)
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


def random_rows(texts, count, kinds, draw=lambda: None):
    """`count` rows of a session, each of the first of `kinds` (the upper
    bound of a random draw, the row's maker) whose bound the draw falls below;
    `draw` makes what the maker is given, after the draw."""
    rows = []
    for _ in range(count):
        pick = texts.rng.random()
        given = draw()
        rows.append(next(make for bound, make in kinds if pick < bound)(given))
    return rows


def terminal(texts, theme, px=15, width=1400, height=760):
    page = Page(width, height, (12, 12, 12) if theme is DARK else (250, 250, 250))
    ink = (204, 204, 204) if theme is DARK else (30, 30, 30)
    face = font("mono", px)
    paths = ["src/main.rs", "docs/notes.md", "build/out.log", "tests/run.sh", "assets/logo.svg"]
    rows = random_rows(texts, 8, [
        (0.3, lambda _: f"$ git commit -m \"{texts.words_line(2, 4).lower()}\""),
        (0.5, lambda _: f"$ ls -la {texts.rng.choice(paths)}"),
        (0.7, lambda _: f"-rw-r--r-- 1 {texts.name().lower()} staff {texts.rng.randint(100, 99999)} {texts.rng.choice(MONTHS)[:3]} {texts.rng.randint(1, 28)} {texts.rng.choice(paths)}"),
        (1.0, lambda _: f"[{texts.rng.randint(1, 9)}/9] Compiling {texts.rng.choice(texts.words)} v0.{texts.rng.randint(1, 30)}.{texts.rng.randint(0, 9)}"),
    ])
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


def latin_ui(texts, theme, px=16, width=1100, height=520, face="sans"):
    page = Page(width, height, theme["window"])
    face = font(face, px)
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


DARK_BLUE = {"bg": (13, 17, 23), "window": (22, 27, 34), "bar": (33, 38, 45), "ink": (201, 209, 217),
             "muted": (139, 148, 158), "title": (240, 246, 252)}
SEPIA = {"bg": (60, 90, 120), "window": (251, 246, 236), "bar": (232, 222, 204), "ink": (60, 45, 30),
         "muted": (110, 95, 80), "title": (40, 30, 20)}


def wallpaper(width, height, top, bottom):
    """A vertical gradient: no stretch of it is one flat colour."""
    page = Page(width, height)
    for y in range(height):
        t = y / max(height - 1, 1)
        page.draw.line((0, y, width, y), fill=tuple(int(a + (b - a) * t) for a, b in zip(top, bottom)))
    return page


def sparse_desktop(width, height, px, theme, texts, face, columns):
    """A wallpaper with a few windows; `columns` lists, per column, its left
    edge and width (shares of the screen) and the rows of its windows."""
    page = wallpaper(width, height, (38, 70, 118), (148, 112, 160))
    page.box((0, 0, width, px * 2), theme["bar"])
    page.text(px, px // 3, texts.words_line(3, 4), font(face, px), theme["ink"])
    for left, share, windows in columns:
        y = px * 6
        for rows in windows:
            y = window(page, texts, int(left * width), y, int(share * width), rows, px, theme, face) + px * 8
    return page


def shell_session(texts, px, width, height, face, ink, background):
    page = Page(width, height, background)
    hosts = ["build-01", "pi", "devbox", "nas"]
    user = texts.name().lower()
    host = texts.rng.choice(hosts)
    rows = random_rows(texts, 9, [
        (0.25, lambda word: f"{user}@{host}:~/src/{word}$ make -j{texts.rng.randint(2, 8)} {word}"),
        (0.45, lambda word: f"gcc -O2 -Wall -c {word}.c -o build/{word}.o"),
        (0.6, lambda word: f"{texts.rng.randint(1000, 65000)} pts/{texts.rng.randint(0, 9)} 00:0{texts.rng.randint(0, 9)}:1{texts.rng.randint(0, 9)} {word}d --port={texts.rng.randint(1024, 9999)}"),
        (0.8, lambda word: f"{user}@{host}:~$ tail -n {texts.rng.randint(5, 50)} /var/log/{word}.log | grep -i error"),
        (1.0, lambda _: f"exit status {texts.rng.randint(0, 2)}; took {texts.rng.randint(1, 59)}.{texts.rng.randint(0, 9)}s"),
    ], draw=lambda: texts.rng.choice(texts.words))
    for i, row in enumerate(rows):
        page.text(px, px + i * int(px * 1.6), row, font(face, px), ink)
    return page


def money_grid(texts, rows=8, px=15, cell_w=175):
    """A grid of prices in several currencies, credits in parentheses."""
    header = ["Product", "Unit", "Qty", "Discount", "Amount"]
    cell_h = int(px * 2.1)
    width, height = len(header) * cell_w + 30, (rows + 1) * cell_h + 30
    page = Page(width, height, (252, 252, 250))
    face = font("noto", px)
    table = [header]
    for _ in range(rows):
        unit = texts.rng.randint(100, 99999) / 100
        qty = texts.rng.randint(1, 40)
        sign = texts.rng.choice(["$", "$", "USD "])
        amount = f"{sign}{unit * qty:,.2f}" if texts.rng.random() > 0.2 else f"({unit * qty:,.2f})"
        table.append([texts.words_line(1, 1), f"{sign}{unit:,.2f}", str(qty),
                      f"{texts.rng.randint(0, 30)}%", amount])
    for r, row in enumerate(table):
        y = 15 + r * cell_h
        if r == 0:
            page.box((15, y, 15 + len(header) * cell_w, y + cell_h), (226, 232, 240))
        for c, value in enumerate(row):
            x = 15 + c * cell_w + px // 2
            if c > 0:  # numbers stand right-aligned in their cells
                x = 15 + (c + 1) * cell_w - px // 2 - int(page.draw.textlength(value, font=face))
            page.text(x, y + (cell_h - px) // 2 - 2, value, face, (30, 41, 59))
    page.lines = [" ".join(row) for row in table]
    for r in range(len(table) + 1):
        page.draw.line((15, 15 + r * cell_h, 15 + len(header) * cell_w, 15 + r * cell_h), fill=(148, 163, 184))
    for c in range(len(header) + 1):
        page.draw.line((15 + c * cell_w, 15, 15 + c * cell_w, 15 + len(table) * cell_h), fill=(148, 163, 184))
    return page


# Pictographs a chat puts after a message: pictures, not text, so the
# reference leaves them out.
PICTOGRAPHS = ["\u2600", "\u2602", "\u2615", "\u263a", "\u2665", "\u266b", "\u2708"]


def chat_with_times(texts, px, width, height):
    page = Page(width, height, (236, 229, 221))
    face, small = font("sans", px), font("sans", px * 3 // 4)
    y, left = px, True
    while y + px * 5 < height:
        line = texts.sentence(2, 5)
        if texts.rng.random() < 0.4:
            pictures = " " + texts.rng.choice(PICTOGRAPHS)
        else:
            pictures = ""
        stamp = f"{texts.rng.randint(7, 23)}:{texts.rng.randint(0, 59):02d}"
        w = int(page.draw.textlength(line + pictures, font=face) + page.draw.textlength(stamp, font=small)) + 3 * px
        x = px if left else width - w - px
        page.draw.rounded_rectangle((x, y, x + w, y + int(px * 2.2)), radius=px // 2,
                                    fill=(255, 255, 255) if left else (220, 248, 198))
        page.draw.text((x + px, y + px // 2), line + pictures, font=face, fill=(17, 27, 33))
        stamp_x = x + w - px - int(page.draw.textlength(stamp, font=small))
        page.draw.text((stamp_x, y + px // 2 + px // 4), stamp, font=small, fill=(102, 119, 129))
        page.lines.append(f"{line} {stamp}")
        y += int(px * 3.4)
        left = not left
    return page


def java_trace(texts, px=13, width=1500, height=470):
    page = Page(width, height, (246, 248, 250))
    face = font("liberation_mono", px)
    word = texts.rng.choice(texts.words)
    kind = word.capitalize()
    rows = [
        f"Exception in thread \"main\" java.lang.IllegalStateException: {word} not ready (code {texts.rng.randint(1, 99)})",
        f"    at com.acme.{word}.{kind}Service.load({kind}Service.java:{texts.rng.randint(20, 900)})",
        f"    at com.acme.{word}.{kind}Controller.handle({kind}Controller.java:{texts.rng.randint(20, 900)})",
        f"    at java.base/java.util.ArrayList.forEach(ArrayList.java:{texts.rng.randint(1000, 1600)})",
        f"Caused by: java.io.IOException: read {texts.rng.randint(0, 512)} of {texts.rng.randint(513, 4096)} bytes: timeout",
        f"    at com.acme.io.Channel.read(Channel.java:{texts.rng.randint(20, 300)})",
        f"    ... {texts.rng.randint(3, 40)} more",
    ]
    for i, row in enumerate(rows):
        page.text(px, px + i * int(px * 1.9), row, face, (36, 41, 47))
    return page


def bracket_code(texts, px=15, width=1240, height=520):
    page = Page(width, height, (253, 246, 227))
    face = font("liberation_mono", px)
    name = texts.rng.choice(texts.words)
    other = texts.rng.choice(texts.words)
    rows = [
        f"const {name}s = new Map<string, number[]>();",
        f"function add({other}: string, ...values: number[]): void {{",
        f"  const list = {name}s.get({other}) ?? [];",
        f"  {name}s.set({other}, [...list, ...values]);",
        f"  if (list.length > {texts.rng.randint(2, 99)}) {{ console.log(`${{{other}}}: full`, list[0]); }}",
        "}",
        f"add(\"{other}\", {texts.rng.randint(1, 9)}, {texts.rng.randint(10, 99)}); // ({name}, {other})",
    ]
    for i, row in enumerate(rows):
        page.text(px * 2, px + i * int(px * 1.8), row, face, (88, 110, 117))
    return page


def varied_set():
    """The varied group: the same classes in other faces, sizes, themes and contents."""
    return {
        "wallpaper_5k_12px_serif": lambda t: sparse_desktop(
            5120, 2880, 12, LIGHT, t, "dejavu_serif",
            [(0.04, 0.3, [9, 7]), (0.5, 0.34, [10])]),
        "desktop_4k_15px_sepia_serif": lambda t: sparse_desktop(
            3840, 2160, 15, SEPIA, t, "noto_serif", [(0.05, 0.38, [8, 6]), (0.55, 0.38, [9, 5])]),
        "laptop_2880x1800_dark_15px_display": lambda t: desktop(2880, 1800, 15, DARK_BLUE, t, "noto_display"),
        "terminal_green_liberation_mono": lambda t: shell_session(t, 16, 1600, 900, "liberation_mono",
                                                                  (80, 250, 123), (0, 0, 0)),
        "spreadsheet_currency": lambda t: money_grid(t),
        "chat_times_pictographs": lambda t: chat_with_times(t, 17, 960, 1500),
        "tall_scroll_750x5200_serif": lambda t: tall_scroll(750, 5200, 26, t, "noto_serif"),
        "banner_4000x80_dark": lambda t: dark_banner(4000, 80, 34, t),
        "transparent_grey_text": lambda t: transparent(760, 200, 26, t, (120, 120, 120, 255)),
        "exif3_photo_serif": lambda t: photo_turned(3, t, "serif_bold"),
        "exif8_photo_narrow": lambda t: photo_turned(8, t, "narrow_bold"),
        "code_brackets_liberation_mono": lambda t: bracket_code(t),
        "stack_trace_java": lambda t: java_trace(t),
        "settings_noto_serif_13px": lambda t: latin_ui(t, LIGHT, 13, face="noto_serif"),
    }


FRESH_WORDS = (
    "acorn admiral amber anthem arcade atlas ballot bamboo banner barrel beetle biscuit bonnet bracket breeze "
    "bucket burrow cactus candle canyon captain cedar chimney cider clover cobalt comet copper cradle crater "
    "cricket dagger dahlia denim dune ember emerald fable ferry fiddle flannel fountain gadget garnet gazette "
    "goblet gopher harvest hazel hermit hinge hollow iris ivory jasper juniper kayak kennel lagoon lattice "
    "ledger linen locket lumber mango maple meadow mitten mosaic nectar nutmeg olive orbit orchid paddock "
    "parsley pebble pewter pigeon plaza pollen quill quiver raven ribbon riddle saffron sapphire satchel "
    "scarlet sherbet slipper sparrow spruce tavern thimble thistle tulip tundra umber valley walrus willow"
).split()
# Sentences of other languages written in Latin script, with their accents:
# some of these letters are in PP-OCR's character list (é, à, ü, ó), others
# are not (ç, ñ, ö, ß, ê, ã).
ACCENTED = [
    "Réunion déplacée à jeudi, salle trois.",
    "Le reçu est envoyé à Hélène après le déjeuner.",
    "Prévoir la mise à jour du système ce soir.",
    "Größe der Datei: 12 MB, bitte prüfen.",
    "Die Lieferung kommt am Dienstag früh.",
    "Schöne Grüße aus München und Köln.",
    "¿Dónde está la reunión de mañana?",
    "El señor Núñez pagó la cuenta en efectivo.",
    "A configuração não foi salva no cartão.",
    "Informações enviadas para São Paulo.",
    "La città è più bella in primavera.",
    "Perché il caffè è già freddo?",
    "De vergadering is verplaatst naar één uur.",
    "Twee koffie en één thee, graag.",
]


def scaled_ui(texts, scale, theme, face="condensed", width=1100, height=560, base_px=14):
    """A settings page drawn `scale` times its size, as a HiDPI screen shows it."""
    px = round(base_px * scale)
    page = Page(round(width * scale), round(height * scale), theme["window"])
    page.box((0, 0, page.image.width, px * 3), theme["bar"])
    page.text(px, px, texts.words_line(2, 3), font(face, px), theme["title"])
    rows = [
        f"Keep {texts.rng.randint(2, 9)} copies of every {texts.rng.choice(texts.words)} file.",
        f"Last backup: {texts.date()}, {texts.rng.randint(1, 12)}:{texts.rng.randint(0, 59):02d} pm.",
        texts.rng.choice(ACCENTED),
        f"Storage used: {texts.rng.randint(1, 99)}.{texts.rng.randint(0, 9)} GB of {texts.rng.choice([128, 256, 512])} GB",
        texts.sentence(4, 7),
        texts.rng.choice(ACCENTED),
    ]
    for i, row in enumerate(rows):
        page.text(px * 2, px * 5 + i * int(px * 2.3), row, font(face, px), theme["ink"])
    return page


def mail_client(width, height, px, theme, texts, face):
    """A message list beside a reading pane, with a sidebar of folders."""
    page = Page(width, height, theme["window"])
    side = px * 14
    page.box((0, 0, side, height), theme["bar"])
    for i, folder in enumerate(["Inbox", "Drafts", "Sent", "Archive", "Spam", "Trash"]):
        page.text(px, px * 2 + i * int(px * 2.2), f"{folder} ({texts.rng.randint(0, 99)})", font(face, px), theme["ink"])
    list_w = (width - side) * 2 // 5
    y = px * 2
    while y + px * 5 < height:
        page.text(side + px, y, texts.name() + " " + texts.date(), font(face, px), theme["title"])
        page.text(side + px, y + int(px * 1.5), texts.words_line(3, 5), font(face, px), theme["muted"])
        page.draw.line((side, y + px * 3 + px // 2, side + list_w, y + px * 3 + px // 2), fill=theme["bar"])
        y += px * 4
    x = side + list_w + px * 2
    y = px * 2
    page.text(x, y, texts.sentence(3, 5), font(face, round(px * 1.4)), theme["title"])
    y += px * 4
    line_px = int(px * 1.8)
    while y + line_px * 2 < height:
        line = texts.rng.choice(ACCENTED) if texts.rng.random() < 0.25 else texts.sentence(5, 9)
        page.text(x, y, line, font(face, px), theme["ink"])
        y += line_px
    return page


def operator_code(texts, px, theme, face="mono_bold", width=1240, height=520):
    page = Page(width, height, (40, 42, 54) if theme is DARK else (250, 250, 250))
    ink = (248, 248, 242) if theme is DARK else (40, 40, 40)
    name, other = texts.rng.choice(texts.words), texts.rng.choice(texts.words)
    rows = [
        f"const {name} = (a, b) => a?.{other} ?? b[0] || {{}};",
        f"if (x !== null && y >= {texts.rng.randint(2, 99)}) {{ z += x * 2 - y / 3; }}",
        f"let mask = (flags & 0x{texts.rng.randint(16, 255):02X}) | (1 << {texts.rng.randint(1, 7)});",
        f"#include <{name}.h>  // {other}: 100% @ ~{texts.rng.randint(2, 9)}ms",
        f"echo \"${{HOME}}/{name}\" | sed 's/a/b/g' > /tmp/{other}.txt",
        f"SELECT * FROM {name} WHERE id = {texts.rng.randint(1, 999)} AND tag <> '{other}';",
    ]
    for i, row in enumerate(rows):
        page.text(px * 2, px * 2 + i * int(px * 1.8), row, font(face, px), ink)
    return page


def plain_table(texts, px=16, rows=8, gridded=False, face="narrow", zebra=True):
    """A table whose columns stand apart by space alone (or by a grid)."""
    header = ["Name", "City", "Items", "Price", "Status"]
    widths = [px * 10, px * 9, px * 5, px * 7, px * 8]
    cell_h = int(px * 2.0)
    width, height = sum(widths) + 40, (rows + 1) * cell_h + 40
    page = Page(width, height, (255, 255, 255))
    table = [header]
    cities = ["Zürich", "Lyon", "Porto", "Sevilla", "Bremen", "Gent", "Milano", "Québec"]
    for _ in range(rows):
        table.append([texts.rng.choice(texts.words).capitalize(), texts.rng.choice(cities), str(texts.rng.randint(1, 99)),
                      f"{texts.rng.randint(1, 999)}.{texts.rng.randint(0, 99):02d}", texts.rng.choice(["paid", "open", "late"])])
    for r, row in enumerate(table):
        y = 20 + r * cell_h
        if zebra and r % 2 == 1:
            page.box((20, y, 20 + sum(widths), y + cell_h), (243, 246, 250))
        x = 20
        for c, value in enumerate(row):
            page.text(x + px // 2, y + (cell_h - px) // 2 - 1, value,
                      font("liberation_bold" if r == 0 else face, px), (25, 25, 25))
            x += widths[c]
    page.lines = [" ".join(row) for row in table]
    if gridded:
        for r in range(len(table) + 1):
            page.draw.line((20, 20 + r * cell_h, 20 + sum(widths), 20 + r * cell_h), fill=(60, 60, 60),
                           width=2 if r == 1 else 1)
        x = 20
        for c in range(len(widths) + 1):
            page.draw.line((x, 20, x, 20 + len(table) * cell_h), fill=(60, 60, 60))
            if c < len(widths):
                x += widths[c]
    return page


def shadowed_transparent(width, height, px, texts):
    """White text with a soft dark shadow on a transparent canvas, as stickers come."""
    page = Page(width, height, (0, 0, 0, 0), "RGBA")
    face = font("noto_bold", px)
    shadow = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    shadow_draw = ImageDraw.Draw(shadow)
    lines = [texts.sentence(3, 4) for _ in range(3)]
    for i, line in enumerate(lines):
        shadow_draw.text((px + 3, px + 3 + i * int(px * 1.8)), line, font=face, fill=(0, 0, 0, 200))
    page.image = Image.alpha_composite(page.image, shadow.filter(ImageFilter.GaussianBlur(2)))
    page.draw = ImageDraw.Draw(page.image)
    for i, line in enumerate(lines):
        page.text(px, px + i * int(px * 1.8), line, face, (255, 255, 255, 255))
    return page


def faint_transparent(width, height, px, texts):
    """Half-transparent coloured text on a transparent canvas."""
    page = Page(width, height, (0, 0, 0, 0), "RGBA")
    face = font("oblique", px)
    for i in range(3):
        page.text(px, px + i * int(px * 1.8), texts.sentence(3, 5), face, (150, 20, 60, 170))
    return page


def photo_stored(orientation, extension, texts, face_name="condensed_bold"):
    """Text on a paper-like card, stored so that `orientation` (1 to 8) shows it upright."""
    width, height = 860, 400
    page = Page(width, height)
    rng = random.Random(texts.rng.randint(0, 1 << 30))
    values = []
    for y in range(height):
        for x in range(width):
            base = 225 - int(30 * y / height) + rng.randint(-6, 6)
            values.append((base, base - 6, base - 18))
    page.image.putdata(values)
    face = font(face_name, 32)
    for i in range(3):
        page.text(40, 50 + i * 105, texts.words_line(2, 4).upper(), face, (40, 30, 60))
    page.image = page.image.filter(ImageFilter.GaussianBlur(0.5))
    # What the stored pixels are: the shown ones taken back through the orientation.
    undo = {2: [Image.Transpose.FLIP_LEFT_RIGHT], 4: [Image.Transpose.FLIP_TOP_BOTTOM],
            5: [Image.Transpose.TRANSPOSE], 7: [Image.Transpose.TRANSVERSE],
            6: [Image.Transpose.ROTATE_90], 3: [Image.Transpose.ROTATE_180], 8: [Image.Transpose.ROTATE_270]}
    for step in undo[orientation]:
        page.image = page.image.transpose(step)
    exif = Image.Exif()
    exif[0x0112] = orientation
    page.extension = extension
    page.save_options = {"exif": exif}
    if extension == "jpg":
        page.save_options["quality"] = 90
    if extension == "webp":
        page.save_options["quality"] = 92
    return page


def long_banner(width, height, px, texts, face, background, ink):
    page = Page(width, height, background)
    parts = [texts.sentence(4, 6), texts.rng.choice(ACCENTED), texts.sentence(4, 6), texts.rng.choice(ACCENTED),
             texts.sentence(4, 6)]
    line = " ".join(parts)
    f = font(face, px)
    while page.draw.textlength(line, font=f) > width - 2 * px:
        line = line.rsplit(" ", 1)[0]
    page.text(px, (height - px) // 2 - px // 6, line, f, ink)
    return page


def bubble_chat(texts, px, width, height, face="noto"):
    """A tall chat of bubbles in several languages, with names above them."""
    page = Page(width, height, (245, 240, 232))
    y, left = px, True
    while y + px * 6 < height:
        line = texts.rng.choice(ACCENTED) if texts.rng.random() < 0.35 else texts.sentence(2, 6)
        f = font(face, px)
        w = int(page.draw.textlength(line, font=f)) + 2 * px
        x = px if left else width - w - px
        who = texts.name()
        page.text(x + px // 2, y, who, font("noto_bold", px * 3 // 4), (90, 90, 110))
        top = y + px
        page.draw.rounded_rectangle((x, top, x + w, top + int(px * 2.2)), radius=px, 
                                    fill=(255, 255, 255) if left else (0, 132, 255))
        page.text(x + px, top + px // 2, line, f, (20, 20, 20) if left else (255, 255, 255))
        y += int(px * 4.2)
        left = not left
    return page


def article(texts, width, height, px):
    """A tall article: headings, paragraphs and a code block."""
    page = Page(width, height, (255, 255, 255))
    y = px
    while y + px * 6 < height:
        page.text(px, y, texts.words_line(2, 4), font("noto_serif_display", round(px * 1.6)), (10, 10, 10))
        y += round(px * 2.6)
        for _ in range(texts.rng.randint(3, 6)):
            if y + px * 3 > height:
                break
            line = texts.rng.choice(ACCENTED) if texts.rng.random() < 0.2 else texts.sentence(4, max(5, width // (px * 7)))
            page.text(px, y, line, font("serif_condensed", px), (40, 40, 40))
            y += round(px * 1.7)
        if y + px * 6 < height and texts.rng.random() < 0.5:
            page.box((px, y, width - px, y + px * 4), (246, 248, 250))
            name = texts.rng.choice(texts.words)
            page.text(px * 2, y + px // 2, f"{name}.run(--limit={texts.rng.randint(1, 50)});", font("liberation_mono", px), (0, 0, 0))
            page.text(px * 2, y + px * 2, f"print({name}[0] + \"!\")", font("liberation_mono", px), (0, 0, 0))
            y += px * 5
    return page


def fresh_set():
    """The fresh group: drawn after the rules, to check them on classes they were not tuned on."""
    return {
        "settings_condensed_1x": lambda t: scaled_ui(t, 1.0, LIGHT),
        "settings_oblique_dark_1_25x": lambda t: scaled_ui(t, 1.25, DARK, face="oblique"),
        "settings_serif_italic_sepia_1_5x": lambda t: scaled_ui(t, 1.5, SEPIA, face="serif_italic", width=800, height=420),
        "code_operators_mono_bold_dark": lambda t: operator_code(t, 14, DARK),
        "code_operators_liberation_mono_bold": lambda t: operator_code(t, 15, LIGHT, face="liberation_mono_bold"),
        "table_no_grid_narrow": lambda t: plain_table(t),
        "table_grid_narrow_13px": lambda t: plain_table(t, px=13, rows=10, gridded=True, zebra=False),
        "transparent_shadow_white": lambda t: shadowed_transparent(820, 200, 30, t),
        "transparent_faint_oblique": lambda t: faint_transparent(780, 190, 26, t),
        "photo_mirrored_exif2": lambda t: photo_stored(2, "jpg", t),
        "photo_transposed_exif5_png": lambda t: photo_stored(5, "png", t),
        "photo_transverse_exif7_webp": lambda t: photo_stored(7, "webp", t, "liberation_bold"),
        "photo_turned_exif6_webp": lambda t: photo_stored(6, "webp", t),
        "settings_condensed_2x": lambda t: scaled_ui(t, 2.0, LIGHT, width=1200, height=600),
        "mail_2400x1500_1_25x_italic": lambda t: mail_client(2400, 1500, 18, LIGHT, t, "noto_italic"),
        "mail_4k_1_5x_dark": lambda t: mail_client(3840, 2160, 21, DARK_BLUE, t, "condensed"),
        "mail_5k_2x_serif": lambda t: mail_client(5120, 2880, 28, SEPIA, t, "serif_condensed"),
        "banner_5000x90_accents": lambda t: long_banner(5000, 90, 36, t, "noto_serif_display", (236, 253, 245),
                                                        (6, 78, 59)),
        "banner_2600x40_bold": lambda t: long_banner(2600, 40, 19, t, "liberation_bold", (30, 30, 30),
                                                     (255, 214, 10)),
        "tall_chat_1170x6000_languages": lambda t: bubble_chat(t, 30, 1170, 6000),
        "tall_article_900x4200": lambda t: article(t, 900, 4200, 22),
    }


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
    "wallpaper_5k_12px_serif": "large",
    "desktop_4k_15px_sepia_serif": "large",
    "banner_4000x80_dark": "large",
    "laptop_2880x1800_dark_15px_display": "medium",
    "terminal_green_liberation_mono": "medium",
    "chat_times_pictographs": "medium",
    "stack_trace_java": "medium",
    "tall_scroll_750x5200_serif": "tall",
    "settings_condensed_2x": "medium",
    "settings_oblique_dark_1_25x": "medium",
    "mail_2400x1500_1_25x_italic": "medium",
    "mail_4k_1_5x_dark": "large",
    "mail_5k_2x_serif": "large",
    "banner_5000x90_accents": "large",
    "banner_2600x40_bold": "medium",
    "tall_chat_1170x6000_languages": "tall",
    "tall_article_900x4200": "tall",
}
SIZE_CLASSES = ("small", "medium", "large", "tall")
# Each group: its images, the seed of its first image and its words.
GROUPS = {
    "own": (lambda: capture_set(False), 0, WORDS),
    "held-out": (lambda: capture_set(True), 1000, HELD_OUT_WORDS),
    "varied": (varied_set, 2000, VARIED_WORDS),
    "fresh": (fresh_set, 3000, FRESH_WORDS),
}


def main():
    if sys.argv[1:] == ["--missing-fonts"]:
        for path in FONTS.values():
            if not Path(path).exists():
                print(path)
        return
    out = Path(sys.argv[1])
    options = sys.argv[2:]
    group = options[options.index("--group") + 1] if "--group" in options else "own"
    if "--held-out" in options:
        group = "held-out"
    if group not in GROUPS:
        sys.exit(f"unknown group {group!r}: one of {', '.join(GROUPS)}")
    only = options[options.index("--class") + 1] if "--class" in options else None
    if only is not None and only not in SIZE_CLASSES:
        sys.exit(f"unknown size class {only!r}: one of {', '.join(SIZE_CLASSES)}")
    out.mkdir(parents=True, exist_ok=True)
    make_set, first_seed, words = GROUPS[group]
    for index, (name, make) in enumerate(make_set().items()):
        declared = CLASS_OF.get(name, "small")
        if only is not None and declared != only:
            continue
        # Seeds follow the place in the set, so one class renders as in the whole set.
        texts = Texts(first_seed + index, words)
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
