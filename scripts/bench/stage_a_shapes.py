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
set against. Then more of each class: other key words, separators and
quotes, markup and command-line forms, passwords in other languages and
scripts, prose of other scripts, tokens of each provider's alphabet, lines
wrapped at other widths, mixed scripts, long lines without a break and
dense punctuation."""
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
    table.update(more_shapes(rng, alnum))
    return table


def random_run(rng, alphabet, length):
    return "".join(rng.choice(alphabet) for _ in range(length))


# Prose of other scripts, a few plain sentences each: what a text of that
# script costs when it names nothing the detectors look for.
SCRIPT_PROSE = {
    "Cyrillic": "Это обычный текст на русском языке, в котором нет ничего особенного. Мы пишем письма друзьям.\n",
    "Greek": "Αυτό είναι ένα απλό κείμενο στα ελληνικά, χωρίς τίποτα το ιδιαίτερο. Γράφουμε γράμματα.\n",
    "Arabic": "هذا نص عادي باللغة العربية لا يحتوي على أي شيء خاص. نكتب الرسائل إلى الأصدقاء كل يوم.\n",
    "Hebrew": "זהו טקסט רגיל בעברית שאין בו שום דבר מיוחד. אנחנו כותבים מכתבים לחברים בכל יום.\n",
    "Devanagari": "यह हिंदी में एक साधारण पाठ है जिसमें कुछ भी खास नहीं है। हम हर दिन दोस्तों को पत्र लिखते हैं।\n",
    "Thai": "นี่คือข้อความธรรมดาในภาษาไทยที่ไม่มีอะไรพิเศษ เราเขียนจดหมายถึงเพื่อนทุกวัน\n",
    "Korean": "이것은 특별한 것이 없는 평범한 한국어 문장입니다. 우리는 매일 친구에게 편지를 씁니다.\n",
    "Japanese": "これは特別なことのない普通の日本語の文章です。私たちは毎日友達に手紙を書きます。\n",
    "Latin accents": "Ça été très agréable: où êtes-vous allés après l'été? Señor Müller übernahm Ähnliches.\n",
    "emoji": "Great job team 🎉🚀 see you tomorrow 😀👍 ❤️ 🙏 ✨\n",
}

# A password given with a colon in many languages and scripts.
PASSWORD_LINES = [
    "Passwort: Geheim123\n", "mot de passe : Secret123\n", "contraseña: Clave1234\n", "senha: Segredo123\n",
    "wachtwoord: Geheim123\n", "lösenord: Hemligt123\n", "hasło: Tajne1234\n", "şifre: Gizli1234\n",
    "пароль: Секрет123\n", "κωδικός: Mystiko123\n", "كلمة المرور: Sirri1234\n", "סיסמה: Sodi12345\n",
    "पासवर्ड: Gupt12345\n", "รหัสผ่าน: Lab12345x\n", "パスワード：abc12345x\n", "密码：abc12345x\n",
    "비밀번호: abc12345x\n", "mật khẩu: BiMat1234\n",
]

# A password in a sentence, in several word orders and languages.
PASSWORD_SENTENCES = [
    "The wifi password is BlueOcean42! for the guest network.\n",
    "Das Passwort für das WLAN lautet Sommer2024!\n",
    "Le mot de passe du routeur est : Soleil42!\n",
    "La contraseña del wifi es Verano2024!\n",
    "Пароль от почты: Zk4mQ8rT\n",
    "パスワードは abc12345 です\n",
    "WiFi密码是abc12345\n",
    "Qw7rT9xLm2 is the wifi password\n",
    "use Qw7rT9xLm2 as the password\n",
    "login: admin / Qw7rT9xLm2\n",
]


def more_shapes(rng, alnum):
    """More shapes of the same classes: other key words, separators and
    quotes, markup and command-line forms, other languages and scripts,
    tokens of each provider's alphabet, other wrap widths, mixed scripts,
    long lines without a break and dense punctuation."""
    hexdigits = "0123456789abcdef"
    b64 = alnum + "+/"
    b64url = alnum + "-_"
    tokens = {
        "aws": "AKIA" + random_run(rng, "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567", 16),
        "github": "ghp_" + random_run(rng, alnum, 36),
        "gitlab": "glpat-" + random_run(rng, b64url, 20),
        "slack": "xoxb-" + random_run(rng, "0123456789", 12) + "-" + random_run(rng, alnum, 24),
        "stripe": "sk_live_" + random_run(rng, alnum, 24),
        "google": "AIza" + random_run(rng, b64url, 35),
        "anthropic": "sk-ant-api03-" + random_run(rng, b64url, 40),
        "npm": "npm_" + random_run(rng, alnum, 36),
        "sendgrid": "SG." + random_run(rng, b64url, 22) + "." + random_run(rng, b64url, 43),
        "twilio": "SK" + random_run(rng, hexdigits, 32),
        "jwt": "eyJhbGciOiJIUzI1NiJ9." + random_run(rng, b64url, 40) + "." + random_run(rng, b64url, 43),
    }
    key_value = "".join(f"{k}={v}\n" for k, v in [("password", "Ab12cd34"), ("token", random_run(rng, alnum, 24))])
    table = {
        # Assignments: other key words, separators and quotes.
        "quoted key: 'value'": "api_key: 'Zx9!wq2Lm8Tr'\n",
        "key => \"value\",": 'token => "AbC123xyz987",\n',
        "key := \"value\"": 'secret := "Ab12Cd34Ef56"\n',
        "set KEY=value (CRLF)": "set DB_PASS=Ab12cd34\r\n",
        "key<TAB>value": "password\tabc123\n",
        "Key : value": "Password : hunter2\n",
        "PHP $password = '...';": "$password = 'Qw7rT9xLm2';\n",
        "JSON \"password\": \"...\",": '  "password": "Zx9!wq2Lm", "api_key": "AbC123xyz987def",\n',
        "YAML  password: value": "  password: Zx9wq2Lm8\n  token: " + random_run(rng, alnum, 32) + "\n",
        "INI password = value": "[db]\npassword = hunter2\nsecret = s3cr3t-value\n",
        "AWS_SECRET_ACCESS_KEY=": "AWS_SECRET_ACCESS_KEY=" + random_run(rng, b64, 40) + "\n",
        "export TOKEN=provider": "export GITHUB_TOKEN=" + tokens["github"] + "\n",
        "query string secrets": "?client_secret=" + random_run(rng, hexdigits, 32) + "&grant_type=x&token=abc&",
        "camelCase dbPassword=": "dbPassword=Abc12345; apiKey=Xyz98765;\n",
        "ADMIN_KEY= session_key=": "ADMIN_KEY=Ab12Cd34Ef56Gh78\nsession_key: Zz9Yy8Xx7Ww6Vv5\n",
        "placeholders ${VAR}": "password=${DB_PASSWORD}\ntoken={{ api_token }}\nsecret=%SECRET%\n",
        "masked ********": "password=********\ntoken: xxxxxxxxxxxxxxxx\n",
        "placeholder words": "password = changeme\napi_key = your_api_key_here\n",
        "key=value, short values": "".join(f"{k}=ab1\n" for k in KEY_WORDS),
        "key: (colon, no value)": "".join(f"{k}:\n" for k in KEY_WORDS),
        "key = value, many keys": key_value,
        # Markup.
        "XML <password>": "<password>Qw7rT9xLm2</password>\n",
        "XML add key value": '<add key="SmtpPassword" value="Qw7rT9x!"/>\n',
        "XML entry key": '<entry key="jdbc.password">abc123xyz</entry>\n',
        "HTML password input": '<input type="password" name="password" value="" autocomplete="off">\n',
        "XML property": '<property name="db.password" value="Secr3t!x"/>\n',
        # Command lines.
        "mysql -p": "mysql -u root -pS3cret! db\n",
        "curl -u user:pass": "curl -u user:pass123 https://api.example.com/v1/items\n",
        "sshpass -p": "sshpass -p 'Pa55w0rd' ssh admin@host\n",
        "docker login -p": "docker login -u bob -p Secr3t1x registry.example.com\n",
        "--password= --token": "app --db-password=Zx9wq2Lm --token abc --api-key=Ab12\n",
        "net use /user:": "net use Z: \\\\server\\share /user:bob Pa55w0rd\n",
        "keytool -storepass": "keytool -storepass changeit -keypass Secr3t1 -alias x\n",
        "connection URLs": "psql postgresql://app:s3cr3t@db:5432/prod\nredis://:Pa55@cache:6379/0\n",
        "Authorization headers": "Authorization: Bearer " + tokens["jwt"] + "\nAuthorization: Basic YWRtaW46UzNjcmV0IQ==\n",
        # Other languages: the password with a colon, and in sentences.
        "password lines, many languages": "".join(PASSWORD_LINES),
        "password sentences": "".join(PASSWORD_SENTENCES),
        "password words, other order": "heslo пароль 密码 パスワード contraseña mot de passe passwort password\n",
        "one password word repeated": "password ",
        "pass words of Latin": "passwords passcode passphrase pass pw pwd passord passwort ",
        "Cyrillic password words": "пароль Пароль ПАРОЛЬ лозинка токен ",
        "CJK password words": "密码 密碼 パスワード 비밀번호 암호 口令 ",
        "token words in prose": "the token for the webhook is ready and the secret key of the app is kept\n",
        # Prose of other scripts.
        **{f"{name} prose": text for name, text in SCRIPT_PROSE.items()},
        # Tokens of each provider's alphabet, a line each and on one line.
        **{f"{name} tokens": f"{token}\n" for name, token in tokens.items()},
        "provider tokens, one line": " ".join(tokens.values()) + " ",
        "provider prefixes, no body": "ghp_ AKIA sk_live_ xoxb- eyJ glpat- AIza npm_ SG. sk-ant- ",
        "private key blocks": pem_block(rng, b64),
        "hex digests": random_run(rng, hexdigits, 40) + "\n",
        "uuids": "123e4567-e89b-12d3-a456-426614174000\n",
        "base64url run": random_run(rng, b64url, 4096),
        # Wrapped at other widths.
        "wrapped assignments at 64": wrapped("token=Ab12cd34Xy98 " * 64, 64),
        "wrapped assignments at 132": wrapped("secret: Zq8mP2xL9vR4 " * 64, 132),
        "wrapped token at 76": wrapped(random_run(rng, b64, 76 * 40), 76) + "\n",
        "wrapped prose with passwords at 72": wrapped(
            "the password is Abc123xyz and the api key is Zq8mP2xL9vR4tK7w for now " * 20, 72),
        "wrapped JSON at 100": wrapped('{"password":"Ab12cd34","token":"Zq8mP2xL9vR4tK7w"},' * 40, 100),
        "wrapped key words at 80": wrapped(" ".join(KEY_WORDS * 8), 80),
        # Mixed scripts.
        "mixed scripts with key words": "password пароль パスワード 1234 密码：abc123 ",
        "symbols and arrows": "Ünïcödé ∑ → ★ ✓ « » „ “ ” ‘ ’ ",
        "Latin key, CJK value": "password：密码123abc\n",
        "typographic quotes": "password: “Qw7rT9xLm2” token: ‘AbC123xyz987’\n",
        # Long lines without a break.
        "assignments, no line breaks": "password=Ab12cd34 token=Xy98zw76Qr54 ",
        "minified JSON of secrets": '{"password":"Ab12cd34","token":"Xy98zw76Qr54","user":"bob"},',
        "CJK, no line breaks": "中文字符测试这是一个句子没有换行",
        "key words, no line breaks": " ".join(KEY_WORDS) + " ",
        "command lines, no line breaks": "mysql -u root -pS3cret! db && curl -u a:b http://h/ ; ",
        # Dense punctuation.
        "=:=: run": "=:",
        "quotes run": "\"'`",
        "brackets run": "{}[]()<>",
        "colons run": ":",
        "equals run": "=",
        "&| run": "&&||",
        "key=:=: run": "password=:=:=:",
        "key:key: run": "key:",
        "a=b=c= run": "a=b=",
        "option dashes": "-p -p --p -- ",
        "?&= run": "?&=",
        "@:/ run": "@:@:@/",
        "backslashes": "\\",
        "symbols run": "#$%^&*!~",
    }
    return table


def pem_block(rng, b64):
    """A private key block as a file holds it: its armour lines and Base64
    lines of 64 characters."""
    body = "\n".join(random_run(rng, b64, 64) for _ in range(20))
    return "-----BEGIN RSA PRIVATE KEY-----\n" + body + "\n-----END RSA PRIVATE KEY-----\n"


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
