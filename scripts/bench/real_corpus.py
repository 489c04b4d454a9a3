#!/usr/bin/env python3
"""Cuts a benchmark corpus of clipboard-sized items from files that every
Debian machine has, one folder per category, deterministically: files are
taken in sorted order at a fixed stride, and every cut position and length
comes from a seeded generator.

    real_corpus.py OUT_DIR

    real_corpus.py OUT_DIR --held-out HELD_OUT_DIR

Categories: licence and copyright texts (split into all-ASCII ones and ones
with any non-ASCII character, so the two can be compared), code in several
languages (C, C++, Python, JavaScript, Perl, Rust, shell), minified
JavaScript and source maps, package JSON, logs, translated messages and
translation catalogues of several scripts, man pages, configuration files,
changelogs, Markdown, and generated texts of the kinds people paste:
spreadsheets of contacts, database dumps, chat logs in twelve languages,
shell histories, base64 payloads, and secrets placed in the context of real
text. With --held-out, further categories the fast paths were never tuned on
(HTML, XML, package status, style sheets, YAML) go to a folder of their
own. Prints one line per category with its item count and size."""
import gzip
import subprocess
import glob
import os
import random
import struct
import sys

SEED = 20261215
ITEMS_PER_CATEGORY = 90
MIN_PIECE = 300
MAX_PIECE = 12000
MAX_LICENCE_PIECE = 30000

# Translations whose languages cover Latin with accents, Cyrillic, Greek,
# CJK, Arabic, Hebrew, Devanagari and Thai.
LOCALES = ["de", "fr", "es", "pl", "cs", "tr", "vi", "ru", "uk", "bg", "el", "zh_CN", "zh_TW", "ja", "ko",
           "ar", "fa", "he", "hi", "th"]


def files_under(roots, suffix):
    found = []
    for root in roots:
        for directory, _, names in os.walk(root):
            found.extend(os.path.join(directory, n) for n in names if n.endswith(suffix))
    return found


def read_text(path):
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError:
        return None
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError:
        return None


def stride_pick(paths, count):
    """count paths spread evenly over the sorted list."""
    paths = sorted(set(paths))
    if len(paths) <= count:
        return paths
    step = len(paths) / count
    return [paths[int(i * step)] for i in range(count)]


def cut(text, rng, max_piece):
    """A piece of the text that starts and ends at a line boundary."""
    if len(text) <= max_piece:
        return text
    length = rng.randint(MIN_PIECE, max_piece)
    start = rng.randint(0, len(text) - length)
    start = text.rfind("\n", 0, start) + 1
    end = text.find("\n", start + length)
    return text[start:] if end < 0 else text[start:end + 1]


def pieces_from(paths, rng, count, max_piece, accept=lambda t: True, read=None):
    """count pieces; several from each file when there are few files (logs).
    read turns a path into text (or None); read_text by default."""
    read = read or read_text
    out = []
    picked = stride_pick(paths, count * 3)
    cuts = max(1, -(-count // max(1, len(picked))))
    for path in picked:
        text = read(path)
        if text is None or not text.strip():
            continue
        for _ in range(cuts):
            piece = cut(text, rng, max_piece)
            if piece.strip() and accept(piece):
                out.append(piece)
            if len(out) == count:
                return out
    return out


def mo_messages(path):
    """The translated messages of a compiled gettext catalogue."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 28:
        return []
    magic = struct.unpack("<I", data[:4])[0]
    order = "<" if magic == 0x950412DE else ">"
    _, count, _, table = struct.unpack(order + "4I", data[4:20])
    messages = []
    for i in range(1, count):  # entry 0 is the catalogue header
        length, offset = struct.unpack(order + "2I", data[table + 8 * i:table + 8 * i + 8])
        try:
            messages.append(data[offset:offset + length].decode("utf-8").replace("\0", "\n"))
        except UnicodeDecodeError:
            return []
    return messages


def locale_pieces(rng, count):
    out = []
    per_locale = max(1, count // len(LOCALES))
    for locale in LOCALES:
        catalogues = sorted(glob.glob(f"/usr/share/locale/{locale}/LC_MESSAGES/*.mo"))
        taken = 0
        for path in stride_pick(catalogues, per_locale * 2):
            messages = mo_messages(path)
            if len(messages) < 5:
                continue
            start = rng.randrange(len(messages))
            piece = "\n".join(messages[start:start + rng.randint(5, 60)])
            if piece.strip():
                out.append(piece)
                taken += 1
            if taken == per_locale:
                break
    return out[:count]


ALPHANUMERIC = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"


def made_up(rng, alphabet, n):
    return "".join(rng.choice(alphabet) for _ in range(n))


def secret_line(rng):
    """One made-up credential in a line as people paste them."""
    upper_digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567"
    forms = [
        lambda: f"aws_access_key_id = AKIA{made_up(rng, upper_digits, 16)}\n",
        lambda: f"export GITHUB_TOKEN=ghp_{made_up(rng, ALPHANUMERIC, 36)}\n",
        lambda: f"SLACK_BOT_TOKEN=xoxb-{made_up(rng, '0123456789', 12)}-{made_up(rng, '0123456789', 12)}-"
                f"{made_up(rng, ALPHANUMERIC, 24)}\n",
        lambda: f'    "api_key": "{made_up(rng, ALPHANUMERIC, 32)}",\n',
        lambda: f"password: {made_up(rng, ALPHANUMERIC, 18)}\n",
        lambda: "-----BEGIN RSA PRIVATE KEY-----\n" +
                "".join(made_up(rng, ALPHANUMERIC + "+/", 64) + "\n" for _ in range(6)) +
                "-----END RSA PRIVATE KEY-----\n",
        lambda: f"STRIPE_SECRET=sk_live_{made_up(rng, ALPHANUMERIC, 24)}\n",
        lambda: f"Authorization: Bearer eyJ{made_up(rng, ALPHANUMERIC, 20)}.eyJ{made_up(rng, ALPHANUMERIC, 40)}."
                f"{made_up(rng, ALPHANUMERIC, 43)}\n",
    ]
    return rng.choice(forms)()


def secret_pieces(context_lists, rng, count):
    """Secrets in the context of each given category in turn."""
    out = []
    for i in range(count):
        contexts = context_lists[i % len(context_lists)]
        text = contexts[(i // len(context_lists)) % len(contexts)]
        lines = text.splitlines(keepends=True)[:rng.randint(5, 40)]
        lines.insert(rng.randint(0, len(lines)), secret_line(rng))
        out.append("".join(lines))
    return out


def read_any(path):
    """A text file, or a gzip-compressed one."""
    try:
        with open(path, "rb") as f:
            data = f.read()
        if path.endswith(".gz"):
            data = gzip.decompress(data)
        return data.decode("utf-8")
    except (OSError, UnicodeDecodeError, EOFError, gzip.BadGzipFile):
        return None


def pieces_of_any(paths, rng, count, max_piece, accept=lambda t: True):
    return pieces_from(paths, rng, count, max_piece, accept, read=read_any)
    return out


def long_lines_pieces(paths, rng, count, max_piece):
    """Pieces of files that are one long line or a few (minified code, maps)."""
    out = []
    for path in stride_pick(paths, count * 2):
        text = read_text(path)
        if not text:
            continue
        if len(text) > max_piece:
            start = rng.randint(0, len(text) - max_piece)
            text = text[start:start + rng.randint(MIN_PIECE, max_piece)]
        out.append(text)
        if len(out) == count:
            break
    return out


FIRST_NAMES = ["Anna", "Jürgen", "Søren", "María José", "François", "Zoë", "Łukasz", "Ngozi", "Hiroshi", "Wei",
               "Олег", "Татьяна", "Γιώργος", "محمد", "Yael", "Priya", "Nguyễn", "Ayşe", "Kofi", "Liam"]
LAST_NAMES = ["Müller", "García", "Nowak", "Dubois", "O'Brien", "Smith", "Kowalski", "Rossi", "Yamamoto", "Li",
              "Иванов", "Παπαδόπουλος", "Haddad", "Cohen", "Sharma", "Trần", "Yılmaz", "Mensah", "Jensen", "Silva"]
DOMAINS = ["example.com", "example.org", "mail.example.net", "firma.example.de", "uni.example.ac.uk"]
CITIES = ["Berlin", "München", "Zürich", "São Paulo", "Kraków", "Москва", "Αθήνα", "東京", "Lagos", "Austin"]


def phone(rng):
    forms = [
        lambda: f"+1 ({rng.randint(200, 999)}) {rng.randint(200, 999)}-{rng.randint(1000, 9999)}",
        lambda: f"+49 {rng.randint(30, 89)} {rng.randint(1000000, 99999999)}",
        lambda: f"0{rng.randint(30, 89)}/{rng.randint(100000, 9999999)}",
        lambda: f"{rng.randint(200, 999)}-{rng.randint(200, 999)}-{rng.randint(1000, 9999)}",
        lambda: f"+44 20 {rng.randint(1000, 9999)} {rng.randint(1000, 9999)}",
        lambda: f"+7 495 {rng.randint(100, 999)}-{rng.randint(10, 99)}-{rng.randint(10, 99)}",
    ]
    return rng.choice(forms)()


def person(rng):
    first, last = rng.choice(FIRST_NAMES), rng.choice(LAST_NAMES)
    local = "".join(c for c in (first[0] + "." + last).lower() if c.isascii() and (c.isalnum() or c == ".")) or "x"
    return first, last, f"{local}{rng.randint(1, 99)}@{rng.choice(DOMAINS)}"


def contacts_csv(rng):
    sep = rng.choice([",", ";", "\t"]).replace("\\t", "\t")
    rows = [sep.join(["id", "first_name", "last_name", "email", "phone", "city", "amount", "date"])]
    for i in range(rng.randint(20, 300)):
        first, last, email = person(rng)
        amount = f"{rng.randint(0, 99999)}.{rng.randint(0, 99):02d}"
        if sep == ";":
            amount = amount.replace(".", ",")
        date = f"2024-{rng.randint(1, 12):02d}-{rng.randint(1, 28):02d}"
        rows.append(sep.join([str(1000 + i), first, f'"{last}"', email, phone(rng), rng.choice(CITIES), amount,
                              date]))
    return "\n".join(rows) + "\n"


def sql_dump(rng):
    out = ["-- dump of database shop", "SET NAMES utf8mb4;", "DROP TABLE IF EXISTS `customers`;",
           "CREATE TABLE `customers` (\n  `id` int NOT NULL AUTO_INCREMENT,\n  `name` varchar(255),\n"
           "  `email` varchar(255),\n  `phone` varchar(32),\n  `balance` decimal(10,2),\n"
           "  `created_at` datetime,\n  PRIMARY KEY (`id`)\n) ENGINE=InnoDB;",
           "LOCK TABLES `customers` WRITE;"]
    rows = []
    for i in range(rng.randint(10, 200)):
        first, last, email = person(rng)
        rows.append(f"({i + 1},'{first} {last}','{email}','{phone(rng)}',{rng.randint(0, 9999)}.{rng.randint(0, 99):02d},"
                    f"'2023-{rng.randint(1, 12):02d}-{rng.randint(1, 28):02d} {rng.randint(0, 23):02d}:"
                    f"{rng.randint(0, 59):02d}:{rng.randint(0, 59):02d}')")
    if rng.random() < 0.5:
        out.append("INSERT INTO `customers` VALUES " + ",".join(rows) + ";")
    else:
        out.extend("INSERT INTO customers (id, name, email, phone, balance, created_at) VALUES " + r + ";"
                   for r in rows)
    out += ["UNLOCK TABLES;", "SELECT name, email FROM customers WHERE balance > 100 ORDER BY name;"]
    return "\n".join(out) + "\n"


CHAT_LOCALES = ["de", "fr", "es", "pl", "ru", "uk", "el", "zh_CN", "ja", "ko", "ar", "tr", "vi", "he"]


def chat_logs(rng, count):
    messages = {}
    for locale in CHAT_LOCALES:
        for path in sorted(glob.glob(f"/usr/share/locale/{locale}/LC_MESSAGES/*.mo"))[:6]:
            messages.setdefault(locale, []).extend(m for m in mo_messages(path) if 3 < len(m) < 200)
    locales = [l for l in CHAT_LOCALES if messages.get(l)]
    out = []
    for i in range(count if locales else 0):
        locale = locales[i % len(locales)]
        nicks = [rng.choice(FIRST_NAMES).split()[0].lower() + str(rng.randint(1, 99)) for _ in range(4)]
        lines = []
        for _ in range(rng.randint(10, 120)):
            stamp = f"{rng.randint(0, 23):02d}:{rng.randint(0, 59):02d}"
            text = rng.choice(messages[locale]).replace("\n", " ")
            form = rng.randint(0, 2)
            if form == 0:
                lines.append(f"[{stamp}] <{rng.choice(nicks)}> {text}")
            elif form == 1:
                lines.append(f"2024-03-{rng.randint(1, 28):02d} {stamp} - {rng.choice(nicks)}: {text}")
            else:
                lines.append(f"{rng.choice(nicks)} [{stamp}]: {text} 👍")
        out.append("\n".join(lines) + "\n")
    return out


def shell_history(rng, count):
    packages = sorted(os.listdir("/usr/share/doc"))[:400] or ["curl"]
    commands = sorted(os.listdir("/usr/bin"))[:800] or ["ls"]
    hosts = ["build01", "db.internal.example", "10.0.3.17", "staging.example.org"]
    forms = [
        lambda: f"ls -la /usr/share/doc/{rng.choice(packages)}",
        lambda: f"cd ~/src/{rng.choice(packages)}",
        lambda: f"sudo apt-get install -y {rng.choice(packages)} {rng.choice(packages)}",
        lambda: f"git commit -am \"fix {rng.choice(packages)} build on {rng.choice(CITIES)}\"",
        lambda: "git log --oneline -n 20 | grep -i fix",
        lambda: f"grep -rn 'TODO' src/ | wc -l",
        lambda: f"ssh deploy@{rng.choice(hosts)} 'systemctl restart {rng.choice(packages)}'",
        lambda: f"curl -sS https://{rng.choice(hosts)}/api/v1/items?page={rng.randint(1, 50)} | jq .",
        lambda: f"export PATH=$HOME/.local/bin:$PATH",
        lambda: f"export BUILD_ID={rng.randint(1000, 99999)}",
        lambda: f"{rng.choice(commands)} --help",
        lambda: f"man {rng.choice(commands)}",
        lambda: f"docker run --rm -it -v $PWD:/work debian:bookworm bash",
        lambda: f"python3 -m pytest tests/ -k {rng.choice(packages).replace('-', '_')} -x",
        lambda: f"make -j{rng.randint(2, 16)} && make test",
        lambda: f"tar xzf {rng.choice(packages)}-{rng.randint(1, 9)}.{rng.randint(0, 30)}.tar.gz",
        lambda: f"ps aux | grep {rng.choice(commands)} | awk '{{print $2}}' | xargs kill",
        lambda: f"vim /etc/{rng.choice(['hosts', 'fstab', 'nginx/nginx.conf', 'ssh/sshd_config'])}",
        lambda: f"for f in *.log; do gzip \"$f\"; done",
        lambda: f"find . -name '*.py' -mtime -{rng.randint(1, 30)} -print",
        lambda: f"psql -h {rng.choice(hosts)} -U app -d shop -c 'select count(*) from orders'",
        lambda: f"echo $(( {rng.randint(1, 999)} * {rng.randint(1, 999)} ))",
    ]
    out = []
    for i in range(count):
        style = i % 3
        lines = []
        for n in range(rng.randint(20, 300)):
            command = rng.choice(forms)()
            if style == 0:
                lines.append(command)
            elif style == 1:
                lines.append(f"{n + 1:5d}  {command}")
            else:
                lines.append(f": {1700000000 + n * rng.randint(5, 500)}:0;{command}")
        out.append("\n".join(lines) + "\n")
    return out


def po_catalogues(rng, count):
    """Catalogues written back as .po by msgunfmt, in several scripts."""
    out = []
    per_locale = max(1, count // len(LOCALES))
    for locale in LOCALES:
        catalogues = sorted(glob.glob(f"/usr/share/locale/{locale}/LC_MESSAGES/*.mo"))
        taken = 0
        for path in stride_pick(catalogues, per_locale * 3):
            try:
                text = subprocess.run(["msgunfmt", path], capture_output=True, check=True, timeout=30).stdout.decode()
            except (OSError, subprocess.SubprocessError, UnicodeDecodeError):
                continue
            piece = cut(text, rng, MAX_PIECE)
            if piece.strip():
                out.append(piece)
                taken += 1
            if taken == per_locale:
                break
    return out[:count]


def base64_payloads(rng, sources, count):
    import base64
    out = []
    for i, path in enumerate(stride_pick(sources, count * 2)):
        try:
            with open(path, "rb") as f:
                data = f.read(rng.randint(200, 8000))
        except OSError:
            continue
        encoded = base64.b64encode(data).decode()
        form = i % 4
        if form == 0:
            text = "\n".join(encoded[j:j + 76] for j in range(0, len(encoded), 76)) + "\n"
        elif form == 1:
            text = encoded
        elif form == 2:
            text = f'{{"name": "{os.path.basename(path)}", "content": "{encoded}"}}\n'
        else:
            text = (f"Content-Type: application/octet-stream; name=\"{os.path.basename(path)}\"\n"
                    "Content-Transfer-Encoding: base64\n\n" +
                    "\n".join(encoded[j:j + 76] for j in range(0, len(encoded), 76)) + "\n")
        out.append(text)
        if len(out) == count:
            break
    return out


def config_files():
    found = []
    for directory, _, names in os.walk("/etc"):
        for name in names:
            path = os.path.join(directory, name)
            if os.path.islink(path) or "ssl" in directory or "shadow" in name or "gshadow" in name:
                continue
            try:
                if os.path.getsize(path) > 100 and os.access(path, os.R_OK):
                    found.append(path)
            except OSError:
                pass
    return found


def is_ascii(text):
    return all(ord(c) < 128 for c in text)


def main():
    if len(sys.argv) not in (2, 4) or (len(sys.argv) == 4 and sys.argv[2] != "--held-out"):
        print(__doc__, file=sys.stderr)
        return 2
    out_dir = sys.argv[1]
    held_out_dir = sys.argv[3] if len(sys.argv) == 4 else None
    rng = random.Random(SEED)
    licences = glob.glob("/usr/share/common-licenses/*") + glob.glob("/usr/share/doc/*/copyright")
    python = files_under(glob.glob("/usr/lib/python3*"), ".py")
    javascript = files_under(["/usr/share/javascript", "/usr/lib/node_modules"], ".js")
    json_files = files_under(["/usr/lib/node_modules", "/usr/share/doc", "/usr/share/javascript"], ".json")
    logs = glob.glob("/var/log/*.log") + glob.glob("/var/log/apt/*.log")

    categories = {
        "licence_ascii": pieces_from(licences, rng, ITEMS_PER_CATEGORY, MAX_LICENCE_PIECE, is_ascii),
        "licence_non_ascii": pieces_from(licences, rng, ITEMS_PER_CATEGORY, MAX_LICENCE_PIECE,
                                         lambda t: not is_ascii(t)),
        "c_header": pieces_from(files_under(["/usr/include"], ".h"), rng, ITEMS_PER_CATEGORY,
                                MAX_PIECE),
        "python": pieces_from(python, rng, ITEMS_PER_CATEGORY, MAX_PIECE),
        "javascript": pieces_from(javascript, rng, ITEMS_PER_CATEGORY, MAX_PIECE),
        "json": pieces_from(json_files, rng, ITEMS_PER_CATEGORY, MAX_PIECE),
        "log": pieces_from(logs, rng, ITEMS_PER_CATEGORY, MAX_PIECE),
        "locale": locale_pieces(rng, ITEMS_PER_CATEGORY),
    }
    n = ITEMS_PER_CATEGORY
    categories.update({
        "csv_contacts": [contacts_csv(rng) for _ in range(n)],
        "sql_dump": [sql_dump(rng) for _ in range(n)],
        "chat_log": chat_logs(rng, n),
        "shell_history": shell_history(rng, n),
        "po_catalogue": po_catalogues(rng, n),
        "base64": base64_payloads(rng, files_under(["/usr/share/doc", "/usr/lib/python3"], "") , n),
        "man_page": pieces_of_any(glob.glob("/usr/share/man/man*/*.gz"), rng, n, MAX_PIECE),
        "config": pieces_from(config_files(), rng, n, MAX_PIECE),
        "changelog": pieces_of_any(glob.glob("/usr/share/doc/*/changelog*.gz"), rng, n, MAX_PIECE),
        "minified_js": long_lines_pieces(files_under(["/usr"], ".min.js"), rng, n, MAX_PIECE),
        "source_map": long_lines_pieces(files_under(["/usr"], ".map"), rng, n, MAX_PIECE),
        "markdown": pieces_of_any(files_under(["/usr/share/doc", "/usr/lib/node_modules", "/usr/share"], ".md"), rng,
                                  n, MAX_PIECE),
        "cpp": pieces_from(files_under(["/usr/include/c++"], ""), rng, n, MAX_PIECE),
        "perl": pieces_from(files_under(["/usr/share/perl", "/usr/share/perl5"], ".pm"), rng, n, MAX_PIECE),
        "rust": pieces_from(files_under(["/usr"], ".rs"), rng, n, MAX_PIECE),
        "shell": pieces_from([p for p in glob.glob("/usr/bin/*") + glob.glob("/usr/sbin/*") + glob.glob("/etc/init.d/*")
                              if (read_text(p) or "").startswith("#!/bin/")], rng, n, MAX_PIECE),
    })
    contexts = [categories[name] for name in ("python", "json", "log", "locale", "licence_non_ascii")]
    categories["secrets"] = secret_pieces(contexts, rng, ITEMS_PER_CATEGORY)
    write_categories(out_dir, categories)
    if held_out_dir:
        held_out = {
            "html": pieces_from(files_under(["/usr/share/doc"], ".html"), rng, n, MAX_PIECE),
            "xml": pieces_from(files_under(["/usr/share"], ".xml"), rng, n, MAX_PIECE),
            "dpkg_status": pieces_from(["/var/lib/dpkg/status"], rng, n, MAX_PIECE),
            "css": pieces_from(files_under(["/usr/share", "/usr/lib/node_modules"], ".css"), rng, n, MAX_PIECE),
            "yaml": pieces_from(files_under(["/usr", "/etc"], ".yml") + files_under(["/usr", "/etc"], ".yaml"), rng, n,
                                MAX_PIECE),
        }
        write_categories(held_out_dir, held_out)
    return 0


def write_categories(out_dir, categories):
    for name, items in categories.items():
        if not items:
            print(f"{name:>18}: no files of this kind on this machine", file=sys.stderr)
            continue
        folder = os.path.join(out_dir, name)
        os.makedirs(folder, exist_ok=True)
        for i, text in enumerate(items):
            with open(os.path.join(folder, f"{i:04d}.txt"), "w", encoding="utf-8") as f:
                f.write(text)
        size = sum(len(t.encode("utf-8")) for t in items)
        non_ascii = sum(1 for t in items if not is_ascii(t))
        print(f"{name:>18}: {len(items):4d} items {size:9d} bytes, {non_ascii} with non-ASCII characters")


if __name__ == "__main__":
    sys.exit(main())
