#!/usr/bin/env python3
"""Writes texts made of one kind of line (or run) repeated, for measuring how
stage A's cost per byte grows with the length of a text. Each shape is a
folder holding one file per size.

    stage_a_shapes.py OUT_DIR [SIZE ...]       sizes in bytes, default 16 KiB and 1 MiB

The shapes are those where a search that retries from every position, or a
list of findings compared with every earlier one, shows: assignments to
every key word the detectors know, dotted numbers, runs of separators, at
signs, digits, long tokens, scheme marks, text outside ASCII and assignments
wrapped inside their values; and natural prose, the yardstick the others are
set against."""
import os
import random
import sys

SEED = 20261216
DEFAULT_SIZES = [16 * 1024, 1024 * 1024]

KEY_WORDS = ["api_key", "apikey", "secret_key", "client_secret", "access_key", "secret", "token", "passwd",
             "password", "auth", "pass", "pwd", "passphrase", "DB_PASSWORD", "PGPASSWORD", "mysql_pwd"]


def prose():
    """ASCII prose from the licences every Debian machine has."""
    text = ""
    for name in ("GPL-3", "Apache-2.0", "MPL-2.0", "GPL-2"):
        path = os.path.join("/usr/share/common-licenses", name)
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                text += f.read()
    return text or "The quick brown fox jumps over the lazy dog.\n" * 100


def shapes(rng):
    """name -> a function of the wanted size giving the text."""
    alnum = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
    token = "".join(rng.choice(alnum) for _ in range(64))
    base64 = "".join(rng.choice(alnum + "+/") for _ in range(76))
    table = {
        "prose": prose(),
        "PASS=x86-64": "PASS=x86-64\n",
        "PASS: test summary": "PASS: x86-64 opcode test17 v42\n",
        "DB_PASSWORD: abc123": "DB_PASSWORD: abc123\n",
        "every key word = value": "".join(f"{k}=ab12cd34ef\n{k.upper()}: \"x9y8z7w6v5\"\n" for k in KEY_WORDS),
        "key word, no value": "".join(f"{k}=\n" for k in KEY_WORDS),
        "1.2.3.4. run": "1.2.3.4.",
        "dotted quads lines": "10.0.0.1 192.168.1.254\n",
        "dotted numbers": "1.2.3.4.5.6.7.8.9.10.11.12\n",
        "digits run": "0123456789",
        "digit groups": "1234 5678 9012 3456 ",
        "phone-like": "+1 (555) 123-4567, ",
        "dates and clocks": "2024-01-15 12:34:56 ",
        "separators -": "-" * 79 + "\n",
        "separators mixed": "=-.:;/|,_*#~" * 6 + "\n",
        "at signs": "@",
        "a@b.c run": "a@b.c ",
        "e-mail lines": "someone.name@example.com\n",
        "e-mail list, no blanks": "someone.name@example.com;",
        "local part, no @": "a.b_c%d+e-f",
        "scheme marks": "a://",
        "url with password": "https://user:pa55word@host.example/x ",
        "long token": token,
        "base64 lines": base64 + "\n",
        "brackets": "[a](b",
        "select, no from": "select ",
        "code words": "if else for while return const let var ",
        "é run": "é",
        "mixed scripts": "aé中ж۱٣ ",
        "CJK prose": "中文字符测试，这是一个句子。\n",
        "Cyrillic key=value": "пароль=абв123где\nтокен: ж9з8и7\n",
        # The literals the key-word rows are tried from, densely: each place
        # is one try of a row.
        "key words, one line": " ".join(KEY_WORDS + ["access", "account", "private", "license", "auth"]) + " ",
        "attribute names": '<add name="db" key="a" value="b"/>\n',
        "#define lines": "#define FOO_BAR(x) ((x) + 1)\n",
        "command names": "curl -s https://h/ | zip -r a.zip . && docker ps && mysql -e 1 --token\n",
        "password words, many languages": "password passwort mot de passe contraseña пароль パスワード 密码 heslo\n",
        "user lines": 'user "bob" pass "x"\n',
        "with clauses": "WITH x AS (SELECT 1) ",
        # Assignments hard-wrapped at 80 columns, every break inside one:
        # the wrapped-line pass joins the whole text and finds each again.
        "wrapped assignments": wrapped("pwd=Ab12cd34 " * 80, 80),
    }
    return table


def wrapped(text, width):
    """The text cut into lines of `width` characters, as a terminal wraps it."""
    return "\n".join(text[i:i + width] for i in range(0, len(text), width)) + "\n"


def fill(unit, size):
    data = unit.encode("utf-8")
    repeats = -(-size // len(data))
    return (data * repeats)[:size].decode("utf-8", "ignore")


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    out_dir = sys.argv[1]
    sizes = [int(s) for s in sys.argv[2:]] or DEFAULT_SIZES
    rng = random.Random(SEED)
    for index, (name, unit) in enumerate(shapes(rng).items()):
        for size in sizes:
            folder = os.path.join(out_dir, f"{index:02d}", str(size))
            os.makedirs(folder, exist_ok=True)
            with open(os.path.join(folder, "text"), "w", encoding="utf-8") as f:
                f.write(fill(unit, size))
        with open(os.path.join(out_dir, f"{index:02d}", "name"), "w", encoding="utf-8") as f:
            f.write(name)
    return 0


if __name__ == "__main__":
    sys.exit(main())
