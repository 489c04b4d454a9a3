#!/usr/bin/env python3
"""Writes second_true.tsv and second_lookalikes.tsv: a personal-data corpus
made apart from true.tsv and lookalikes.tsv, so that rules fitted to one
set show up on the other. Phone numbers follow each country's numbering
plan and its usual ways of writing them; IBANs and card numbers carry
valid check digits; every value is generated.

    make_second_corpus.py OUT_DIR [SEED]
"""
import random
import sys

R = random.Random(int(sys.argv[2]) if len(sys.argv) > 2 else 5150)


def d(n):
    return "".join(R.choice("0123456789") for _ in range(n))


def nz(n):
    return R.choice("23456789") + d(n - 1)


# ------------------------------------------------------------------ phones
# country -> ways of writing a number of its plan, each with the context
# people write it in.
def us():
    a, x, s = R.choice(["212", "415", "617", "312", "206", "303", "512", "404", "713", "602"]), nz(3), d(4)
    return R.choice([f"({a}) {x}-{s}", f"{a}-{x}-{s}", f"+1 {a} {x} {s}", f"+1-{a}-{x}-{s}", f"1-{a}-{x}-{s}"])


def ca():
    a, x, s = R.choice(["416", "604", "514", "403", "613"]), nz(3), d(4)
    return R.choice([f"({a}) {x}-{s}", f"+1 {a}-{x}-{s}"])


def gb():
    return R.choice([f"020 7{d(3)} {d(4)}", f"+44 20 7{d(3)} {d(4)}", f"07{R.choice('3456789')}{d(2)} {d(6)}",
                     f"+44 7{R.choice('3456789')}{d(2)} {d(6)}", f"0161 {nz(3)} {d(4)}", f"+44 (0)113 {nz(3)} {d(4)}"])


def de():
    return R.choice([f"030 {nz(8)}", f"+49 30 {nz(8)}", f"0171 {nz(7)}", f"+49 (0)89 {nz(7)}", f"089-{nz(8)}",
                     f"+49 152 {nz(8)}", f"0221 {nz(3)} {d(4)}", f"+49 40 {nz(3)} {d(3)}-{d(2)}"])


def fr():
    g = lambda: " ".join(d(2) for _ in range(4))
    return R.choice([f"01 {g()}", f"+33 1 {g()}", f"06 {g()}", f"+33 6 {g()}", f"07 {g()}",
                     f"01.{d(2)}.{d(2)}.{d(2)}.{d(2)}", f"06.{d(2)}.{d(2)}.{d(2)}.{d(2)}", f"+33 (0)4 {g()}"])


def es():
    return R.choice([f"+34 6{d(2)} {d(3)} {d(3)}", f"6{d(2)} {d(3)} {d(3)}", f"91 {d(3)} {d(2)} {d(2)}",
                     f"+34 93 {d(3)} {d(2)} {d(2)}"])


def it():
    return R.choice([f"+39 06 {d(4)} {d(4)}", f"3{R.choice('2345')}{d(1)} {d(3)} {d(4)}", f"02 {d(4)} {d(4)}",
                     f"+39 3{R.choice('2345')}{d(1)} {d(3)} {d(4)}"])


def nl():
    return R.choice([f"06-{nz(8)}", f"+31 6 {nz(8)}", f"020-{nz(7)}", f"+31 20 {nz(3)} {d(4)}", f"010 {nz(3)} {d(4)}"])


def pl():
    return R.choice([f"+48 5{d(2)} {d(3)} {d(3)}", f"22 {d(3)} {d(2)} {d(2)}", f"6{d(2)}-{d(3)}-{d(3)}",
                     f"+48 22 {d(3)} {d(2)} {d(2)}"])


def br():
    return R.choice([f"(11) 9{d(4)}-{d(4)}", f"+55 11 9{d(4)}-{d(4)}", f"(21) {nz(4)}-{d(4)}",
                     f"+55 (31) 9{d(4)}-{d(4)}"])


def india():
    return R.choice([f"+91 9{d(4)} {d(5)}", f"09{d(4)} {d(5)}", f"022 2{d(3)} {d(4)}", f"+91-80-2{d(7)}",
                     f"+91 7{d(9)}"])


def jp():
    return R.choice([f"03-{d(4)}-{d(4)}", f"090-{d(4)}-{d(4)}", f"+81 3-{d(4)}-{d(4)}", f"06-{d(4)}-{d(4)}",
                     f"+81 90 {d(4)} {d(4)}", f"080-{d(4)}-{d(4)}"])


def au():
    return R.choice([f"(02) 9{d(3)} {d(4)}", f"04{d(2)} {d(3)} {d(3)}", f"+61 4{d(2)} {d(3)} {d(3)}",
                     f"+61 2 9{d(3)} {d(4)}", f"(03) 9{d(3)} {d(4)}"])


def mx():
    return R.choice([f"+52 55 {d(4)} {d(4)}", f"55 {d(4)} {d(4)}", f"+52 1 33 {d(4)} {d(4)}"])


def ch():
    return R.choice([f"+41 44 {d(3)} {d(2)} {d(2)}", f"044 {d(3)} {d(2)} {d(2)}", f"079 {d(3)} {d(2)} {d(2)}",
                     f"+41 79 {d(3)} {d(2)} {d(2)}"])


def se():
    return R.choice([f"08-{d(3)} {d(3)} {d(2)}", f"070-{d(3)} {d(2)} {d(2)}", f"+46 8 {d(3)} {d(3)} {d(2)}",
                     f"+46 70 {d(3)} {d(2)} {d(2)}"])


def kr():
    return R.choice([f"010-{d(4)}-{d(4)}", f"02-{nz(3)}-{d(4)}", f"+82 10-{d(4)}-{d(4)}", f"+82 2 {nz(4)} {d(4)}"])


def cn():
    return R.choice([f"13{d(1)} {d(4)} {d(4)}", f"+86 13{d(1)} {d(4)} {d(4)}", f"+86 10 {nz(4)} {d(4)}",
                     f"010-{nz(4)}{d(4)}", f"15{d(9)}"])


def ru():
    return R.choice([f"+7 (495) {nz(3)}-{d(2)}-{d(2)}", f"8 (912) {nz(3)}-{d(2)}-{d(2)}", f"+7 912 {nz(3)}-{d(2)}-{d(2)}",
                     f"+7 812 {nz(3)} {d(2)} {d(2)}"])


def tr():
    return R.choice([f"0532 {nz(3)} {d(2)} {d(2)}", f"+90 532 {nz(3)} {d(2)} {d(2)}", f"(0212) {nz(3)} {d(2)} {d(2)}",
                     f"+90 (216) {nz(3)} {d(2)} {d(2)}"])


def za():
    return R.choice([f"082 {nz(3)} {d(4)}", f"+27 82 {nz(3)} {d(4)}", f"011 {nz(3)} {d(4)}", f"+27 21 {nz(3)} {d(4)}"])


def at():
    return R.choice([f"+43 1 {nz(3)} {d(4)}", f"0664 {nz(3)} {d(4)}", f"+43 664 {nz(7)}"])


def be():
    return R.choice([f"+32 2 {d(3)} {d(2)} {d(2)}", f"0470 {d(2)} {d(2)} {d(2)}", f"+32 470 {d(2)} {d(2)} {d(2)}"])


def ie():
    return R.choice([f"+353 1 {nz(3)} {d(4)}", f"087 {nz(3)} {d(4)}", f"+353 87 {nz(3)} {d(4)}"])


PHONES = {"US": us, "CA": ca, "GB": gb, "DE": de, "FR": fr, "ES": es, "IT": it, "NL": nl, "PL": pl, "BR": br,
          "IN": india, "JP": jp, "AU": au, "MX": mx, "CH": ch, "SE": se, "KR": kr, "CN": cn, "RU": ru, "TR": tr,
          "ZA": za, "AT": at, "BE": be, "IE": ie}

PHONE_CONTEXTS = ["Tel: {}", "Phone: {}", "Call me at {} after 5.", "Mobil: {}", "Tél. : {}", "Teléfono: {}",
                  "Telefone: {}", "電話番号：{}", "전화: {}", "Тел.: {}", "Jane Roe | Sales | {} | jane.roe@corp.io",
                  "Name,Phone,City\nJane Roe,{},Lyon", "WhatsApp {}", "Ring {} if the door is locked",
                  "Kontakt: Max Muster, {}", "Cell {}", "Numer telefonu: {}", "Rufnummer {} (Zentrale)",
                  "Fax: {}", "Contact: {}.", "{}", "Ask for Jim at {} — he knows.", "请拨打{}联系我们",
                  "電話は{}まで", "Позвоните мне: {}", "اتصل بي على {}", "Mi numero è {}, chiamami",
                  "Bel me op {} of mail", "Zadzwoń pod {} jutro", "Beni {} numaradan arayın"]


# ------------------------------------------------------------------- IBANs
IBAN_FORMATS = {"DE": "8n10n", "FR": "5n5n11n2n", "GB": "4a6n8n", "ES": "4n4n2n10n", "IT": "1a5n5n12n",
                "NL": "4a10n", "BE": "3n7n2n", "CH": "5n12n", "AT": "5n11n", "PL": "8n16n", "SE": "3n16n1n",
                "PT": "4n4n11n2n", "IE": "4a6n8n", "DK": "4n9n1n", "FI": "3n11n", "NO": "4n6n1n"}


def bban(spec):
    out, num = "", ""
    for ch in spec:
        if ch.isdigit():
            num += ch
            continue
        n = int(num)
        num = ""
        out += "".join(R.choice("ABCDEFGHIJKLMNOPQRSTUVWXYZ" if ch == "a" else "0123456789") for _ in range(n))
    return out


def iban(country):
    b = bban(IBAN_FORMATS[country])
    rearranged = b + country + "00"
    number = int("".join(str(int(c, 36)) for c in rearranged))
    check = 98 - number % 97
    return f"{country}{check:02d}{b}"


def grouped(s):
    return " ".join(s[i:i + 4] for i in range(0, len(s), 4))


# ------------------------------------------------------------------- cards
def luhn_complete(prefix, length):
    body = prefix + d(length - len(prefix) - 1)
    total = 0
    for i, c in enumerate(reversed(body)):
        v = int(c)
        if i % 2 == 0:
            v *= 2
            v -= 9 if v > 9 else 0
        total += v
    return body + str((10 - total % 10) % 10)


def luhn_ok(digits):
    total = 0
    for i, c in enumerate(reversed(digits)):
        v = int(c)
        if i % 2:
            v *= 2
            v -= 9 if v > 9 else 0
        total += v
    return total % 10 == 0


def card():
    brand = R.choice(["visa", "mc", "mc2", "amex", "discover", "jcb", "unionpay"])
    if brand == "amex":
        n = luhn_complete(R.choice(["34", "37"]), 15)
        return R.choice([f"{n[:4]} {n[4:10]} {n[10:]}", n, f"{n[:4]}-{n[4:10]}-{n[10:]}"])
    prefix = {"visa": "4", "mc": R.choice(["51", "52", "53", "54", "55"]), "mc2": "2" + R.choice(["221", "300", "720"]),
              "discover": "6011", "jcb": "35" + R.choice(["28", "50", "89"]), "unionpay": "62"}[brand]
    n = luhn_complete(prefix, 16)
    return R.choice([" ".join(n[i:i + 4] for i in range(0, 16, 4)), "-".join(n[i:i + 4] for i in range(0, 16, 4)), n])


def ssn():
    while True:
        area = R.randrange(1, 900)
        if area != 666:
            break
    return f"{area:03d}", f"{R.randrange(1, 100):02d}", f"{R.randrange(1, 10000):04d}"


def email():
    user = R.choice(["jane.roe", "m.kowalski", "li.wei", "ahmed_k", "s.dubois", "tanaka+news", "o'neill", "k-lee",
                     "info", "j.smith42"])
    host = R.choice(["corp.io", "mail.de", "uni-heidelberg.de", "correo.es", "posteo.net", "company.co.uk",
                     "dept.gouv.fr", "shop.com.br", "naver.com", "example-mail.jp"])
    return user + "@" + host


def ipv4():
    return R.choice([f"203.0.113.{R.randrange(1, 255)}", f"198.51.100.{R.randrange(1, 255)}",
                     f"192.168.{R.randrange(0, 255)}.{R.randrange(1, 255)}", f"10.{R.randrange(0, 255)}.{R.randrange(0, 255)}.{R.randrange(1, 255)}",
                     f"172.{R.randrange(16, 32)}.{R.randrange(0, 255)}.{R.randrange(1, 255)}",
                     f"{R.randrange(11, 223)}.{R.randrange(0, 255)}.{R.randrange(0, 255)}.{R.randrange(1, 255)}"])


def true_rows():
    rows = []

    def add(kind, fmt, template, value):
        rows.append((kind, fmt, template.format("[[" + value + "]]")))

    for country, make in PHONES.items():
        for _ in range(6):
            add("PHONE", country, R.choice(PHONE_CONTEXTS), make())
    for country in IBAN_FORMATS:
        for written in (lambda s: s, grouped):
            add("IBAN", country, R.choice(["IBAN: {}", "Bankverbindung {} (Sparkasse)", "Please pay to {}.",
                                            "Virement sur le compte {}", "IBAN {} BIC COBADEFFXXX"]), written(iban(country)))
    for _ in range(24):
        add("CREDIT_CARD", "card", R.choice(["Card: {}", "Visa {} exp 09/29", "cc={}", "Kartennummer: {}",
                                             "Paid with {}.", "número de tarjeta {}"]), card())
    for _ in range(12):
        a, g, s = ssn()
        add("US_SSN", "dashed", R.choice(["SSN: {}", "Social Security No. {}", "ssn={}", "{} (SSN)"]), f"{a}-{g}-{s}")
    for _ in range(6):
        a, g, s = ssn()
        add("US_SSN", "spaced", R.choice(["SSN: {}", "Social Security Number {}", "SSN {}"]), f"{a} {g} {s}")
    for _ in range(20):
        add("EMAIL", "email", R.choice(["Mail: {}", "Contact {} for access.", "From: Jane Roe <{}>",
                                        "mailto:{}", "E-Mail: {}", "邮箱：{}", "({})"]), email())
    for _ in range(16):
        add("IP_ADDRESS", "ipv4", R.choice(["Accepted publickey for root from {} port 50022 ssh2",
                                            "{} - - [12/Mar/2025:10:00:01 +0000] \"GET / HTTP/1.1\" 200 512",
                                            "X-Forwarded-For: {}", "inet {}/24 brd 10.0.0.255", "server {}:8080;",
                                            "client ip: {}"]), ipv4())
    return rows


# -------------------------------------------------------------- look-alikes
def lookalike_rows():
    rows = []

    def add(source, text):
        rows.append((source, text))

    for _ in range(5):
        add("version", f"[assembly: AssemblyVersion(\"{R.randrange(1, 9)}.{R.randrange(10)}.{R.randrange(10)}.{R.randrange(10)}\")]")
        add("version", f"Mozilla/5.0 (Windows NT 10.0; Win64; x64) Chrome/{R.randrange(100, 130)}.0.{R.randrange(4000, 7000)}.{R.randrange(10, 250)} Safari/537.36")
        add("version", f"OS Version: 10.0.{R.randrange(19041, 26100)}.{R.randrange(1000, 5000)}")
        add("version", f"Package: libfoo{R.randrange(1, 9)}\nVersion: {R.randrange(1, 9)}.{R.randrange(30)}.{R.randrange(9)}-{R.randrange(1, 9)}ubuntu{R.randrange(1, 5)}")
        add("version", f"Linux host 5.15.0-{R.randrange(50, 130)}-generic #{R.randrange(50, 150)}-Ubuntu SMP x86_64")
        add("oid", f"SNMPv2-MIB::sysDescr.0 = 1.3.6.1.2.1.1.{R.randrange(1, 9)}.0")
        add("oid", f"Certificate policy: 1.3.6.1.4.1.{R.randrange(300, 60000)}.{R.randrange(1, 9)}.{R.randrange(1, 9)}")
        add("oid", f"sha256WithRSAEncryption (1.2.840.113549.1.1.11), OID 2.5.4.{R.randrange(3, 12)}")
        add("date", f"Last modified: {R.randrange(2019, 2026)}-{R.randrange(1, 13):02d}-{R.randrange(1, 29):02d} {R.randrange(24):02d}:{R.randrange(60):02d}:{R.randrange(60):02d}")
        add("date", f"Datum: {R.randrange(1, 29):02d}.{R.randrange(1, 13):02d}.{R.randrange(2019, 2026)}, Rechnung fällig am {R.randrange(1, 29):02d}.{R.randrange(1, 13):02d}.{R.randrange(2019, 2026)}")
        add("date", f"{R.randrange(1, 13):02d}/{R.randrange(1, 29):02d}/{R.randrange(2019, 2026)} {R.randrange(1, 13)}:{R.randrange(60):02d}:{R.randrange(60):02d} PM  Backup completed")
        add("timestamp", f"{{\"ts\": {R.randrange(1600000000000, 1760000000000)}, \"event\": \"click\"}}")
        add("timestamp", f"time={R.randrange(1600000000, 1760000000)}.{d(6)} level=info msg=\"started\"")
        add("size", f"-rw-r--r-- 1 root root {R.randrange(1000000, 9999999999)} Mar  4 10:11 disk.img")
        add("size", f"Total: {R.randrange(100, 999)} {d(3)} {d(3)} bytes in {R.randrange(10, 99)} files")
        add("size", f"Processed {R.randrange(1000000, 99999999)} records in {R.randrange(1000, 99999)} ms")
        add("order", f"Order #{d(3)}-{d(7)}-{d(7)} has shipped.")
        add("order", f"Invoice INV-{R.randrange(2019, 2026)}-{d(6)} / PO {d(10)}")
        add("order", f"Ticket #{d(7)} updated by support")
        add("coordinates", f"Location: {R.uniform(-80, 80):.6f}, {R.uniform(-170, 170):.6f}")
        add("coordinates", f"lat={R.uniform(-80, 80):.4f} lon={R.uniform(-170, 170):.4f} alt=123.4")
        add("coordinates", f"<gpx:trkpt lat=\"{R.uniform(40, 50):.7f}\" lon=\"{R.uniform(0, 20):.7f}\"><ele>{R.randrange(100, 900)}.{d(1)}</ele></gpx:trkpt>")
        add("lottery", "Lotto numbers: " + " ".join(f"{n:02d}" for n in sorted(R.sample(range(1, 50), 6))))
        add("lottery", "Winning numbers " + " - ".join(str(n) for n in sorted(R.sample(range(1, 70), 5))) + " Powerball " + str(R.randrange(1, 27)))
        add("isbn", f"ISBN 978-{R.randrange(0, 9)}-{d(3)}-{d(5)}-{d(1)}")
        add("doi", f"doi:10.{R.randrange(1000, 9999)}/s{d(5)}-0{d(2)}-{d(4)}-{d(1)}")
        add("patent", f"US Patent {R.randrange(7, 12)},{d(3)},{d(3)} B2")
        add("serial", f"S/N: {R.randrange(2019, 2026)}-{d(5)}-{d(1)}  P/N {d(3)}-{d(4)}-{d(2)}")
        add("imei", f"IMEI: {luhn_complete('35' + d(6), 15)}")
        add("tracking", f"UPS tracking 1Z{d(3)}AA1{d(10)}")
        add("tracking", f"USPS {d(4)} {d(4)} {d(4)} {d(4)} {d(4)} {d(2)}")
        add("money", f"Summe: {R.randrange(1, 999)} {d(3)} {d(3)},{d(2)} €")
        add("money", f"Revenue ${R.randrange(1, 999)},{d(3)},{d(3)}.{d(2)}")
        add("ports", f"ports {R.randrange(1000, 5000)}-{R.randrange(5001, 9999)}, pages {R.randrange(100, 999)}-{R.randrange(1000, 2000)}")
        add("pid", f"[{R.randrange(1000, 99999)}] [{R.randrange(1000, 99999)}] kworker/{R.randrange(0, 16)}:{R.randrange(0, 9)} done")
        add("hex", f"segfault at 7ffd{d(8)} ip 0000{d(12)} sp 00007ffd{d(8)} error 4")
        add("build", f"Build {R.randrange(19000, 26000)}.{R.randrange(1000, 5000)} (release {R.randrange(2019, 2026)}{R.randrange(1, 13):02d}{R.randrange(1, 29):02d})")
        add("ssn-invalid", R.choice(["900", "999", "666", "000", "934"]) + f"-{R.randrange(10, 99)}-{d(4)} is not a valid SSN format")
        add("ssn-invalid", f"ref {R.randrange(100, 665)}-00-{d(4)} and {R.randrange(100, 665)}-{R.randrange(10, 99)}-0000")
        add("number-id", f"Discord user id {nz(18)} joined")
        add("number-id", f"EAN {nz(13)}  qty 12")
        add("card-fail", "Reference " + next(s for s in (d(16) for _ in range(100)) if not luhn_ok(s)))
        add("math", f"pi = 3.{d(14)}, e = 2.{d(14)}")
        add("zip", f"San Francisco, CA 94{d(3)}-{d(4)}")
        add("semver", f"npm WARN deprecated pkg@{R.randrange(1, 9)}.{R.randrange(20)}.{R.randrange(20)}: use v{R.randrange(2, 9)}.0.0 instead")
        add("score", f"Final score {R.randrange(0, 9)}-{R.randrange(0, 9)}, attendance {R.randrange(10, 99)} {d(3)}")
        add("table", " | ".join(str(R.randrange(100, 999)) for _ in range(6)))
    return rows


def esc(s):
    return s.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n")


def main():
    out = sys.argv[1]
    with open(out + "/second_true.tsv", "w", encoding="utf-8") as f:
        f.write("# type\tformat\ttext: the personal-data value in [[...]]; \\n \\t \\\\ are escapes\n")
        for kind, fmt, text in true_rows():
            f.write(kind + "\t" + fmt + "\t" + esc(text) + "\n")
    with open(out + "/second_lookalikes.tsv", "w", encoding="utf-8") as f:
        f.write("# source\ttext: no personal data; \\n \\t \\\\ are escapes\n")
        for source, text in lookalike_rows():
            f.write(source + "\t" + esc(text) + "\n")


if __name__ == "__main__":
    main()
