#!/usr/bin/env python3
"""Writes the third labelled personal-data corpus, made apart from the other
two: telephone numbers of the countries the others leave out, written as
their people write them (with the trunk prefix, in groups of their own
plan) and in international form; IBANs of the remaining countries of the
IBAN registry, with their checksums, plain and in groups of four; payment
cards of further schemes and lengths; and look-alikes from phone bills,
shop systems, device listings and logs.

    make_third_corpus.py OUT_DIR [SEED]

writes OUT_DIR/third_true.tsv ("TYPE<TAB>format<TAB>text", the value
written [[value]]) and OUT_DIR/third_lookalikes.tsv ("source<TAB>text").
"""
import random
import sys

R = random.Random(int(sys.argv[2]) if len(sys.argv) > 2 else 132)


def digits(n, first="123456789"):
    return R.choice(first) + "".join(R.choice("0123456789") for _ in range(n - 1))


def fill(pattern):
    """'N' a digit, 'F' a digit other than 0, anything else as written."""
    out = ""
    for c in pattern:
        if c == "N":
            out += R.choice("0123456789")
        elif c == "F":
            out += R.choice("123456789")
        else:
            out += c
    return out


# Country, calling code, national form (with the trunk prefix where the plan
# has one) and the international form of the same subscriber number. "F"
# and "N" are filled with the same digits in both forms.
PHONES = [
    ("AM", "077 FN NN NN", "+374 77 FN NN NN"),
    ("AZ", "050 FNN NN NN", "+994 50 FNN NN NN"),
    ("BY", "8 029 FNN-NN-NN", "+375 29 FNN-NN-NN"),
    ("BA", "061 FNN NNN", "+387 61 FNN NNN"),
    ("MK", "070 FNN NNN", "+389 70 FNN NNN"),
    ("ME", "067 FNN NNN", "+382 67 FNN NNN"),
    ("AL", "069 FNN NNNN", "+355 69 FNN NNNN"),
    ("MD", "069 FNN NNN", "+373 69 FNN NNN"),
    ("KG", "0555 FNN NNN", "+996 555 FNN NNN"),
    ("UZ", "90 FNN NN NN", "+998 90 FNN NN NN"),
    ("MN", "88FN NNNN", "+976 88FN NNNN"),
    ("KH", "012 FNN NNN", "+855 12 FNN NNN"),
    ("LA", "020 5FNN NNNN", "+856 20 5FNN NNNN"),
    ("MM", "09 FNN NNN NNN", "+95 9 FNN NNN NNN"),
    ("MO", "66FN NNNN", "+853 66FN NNNN"),
    ("KW", "5FNN NNNN", "+965 5FNN NNNN"),
    ("BH", "36FN NNNN", "+973 36FN NNNN"),
    ("OM", "92FN NNNN", "+968 92FN NNNN"),
    ("LB", "03 FNN NNN", "+961 3 FNN NNN"),
    ("PS", "0599 FNN NNN", "+970 599 FNN NNN"),
    ("IR", "0912 FNN NNNN", "+98 912 FNN NNNN"),
    ("TN", "20 FNN NNN", "+216 20 FNN NNN"),
    ("SN", "77 FNN NN NN", "+221 77 FNN NN NN"),
    ("CI", "07 07 FN NN NN", "+225 07 07 FN NN NN"),
    ("CM", "6 7F NN NN NN", "+237 6 7F NN NN NN"),
    ("ET", "091 FNN NNNN", "+251 91 FNN NNNN"),
    ("RW", "0788 FNN NNN", "+250 788 FNN NNN"),
    ("ZM", "097 FNNNNNN", "+260 97 FNNNNNN"),
    ("ZW", "071 FNN NNNN", "+263 71 FNN NNNN"),
    ("MZ", "82 FNN NNNN", "+258 82 FNN NNNN"),
    ("NA", "081 FNN NNNN", "+264 81 FNN NNNN"),
    ("MU", "525F NNNN", "+230 525F NNNN"),
    ("BO", "7FNN NNNN", "+591 7FNN NNNN"),
    ("PY", "0981 FNNNNN", "+595 981 FNNNNN"),
    ("SV", "7FNN NNNN", "+503 7FNN NNNN"),
    ("HN", "9FNN-NNNN", "+504 9FNN-NNNN"),
    ("DO", "(809) FNN-NNNN", "+1 809-FNN-NNNN"),
    ("JM", "(876) FNN-NNNN", "+1 876 FNN NNNN"),
    ("MG", "032 FN NNN NN", "+261 32 FN NNN NN"),
    ("CU", "05 FNNNNNN", "+53 5 FNNNNNN"),
    ("MC", "06 FN NN NN NN", "+377 6 FN NN NN NN"),
    ("FJ", "7FN NNNN", "+679 7FN NNNN"),
]

PHONE_CONTEXTS = [
    "Tel. {}", "call me on {}", "WhatsApp: {}", "Mobile {} (after 6pm)", "contact: Nora, {}",
    "Номер телефона: {}", "هاتف: {}", "Téléphone : {}", "Teléfono: {}", "{}",
]


def phones():
    rows = []
    for country, national, international in PHONES:
        assert sum(c in "NF" for c in national) == sum(c in "NF" for c in international), country
        # One set of digits for both forms.
        fills = {}
        chosen = []
        for c in national:
            if c in "NF":
                chosen.append(R.choice("123456789" if c == "F" else "0123456789"))
        def put(form):
            out, k = "", 0
            for c in form:
                if c in "NF":
                    out += chosen[k]
                    k += 1
                else:
                    out += c
            return out
        for form in (national, international):
            text = R.choice(PHONE_CONTEXTS).format("[[" + put(form) + "]]")
            rows.append(("PHONE", country, text))
    return rows


# IBAN registry: country, length, and the BBAN's shape ("n" digits, "a"
# capitals, "c" either).
IBANS = [
    ("AD", "nnnnnnnncccccccccccc"), ("AL", "nnnnnnnncccccccccccccccc"), ("AZ", "aaaacccccccccccccccccccc"),
    ("BA", "nnnnnnnnnnnnnnnn"), ("BH", "aaaacccccccccccccc"), ("BY", "ccccnnnncccccccccccccccc"),
    ("CR", "0nnnnnnnnnnnnnnnnn"), ("DO", "ccccnnnnnnnnnnnnnnnnnnnn"), ("EG", "nnnnnnnnnnnnnnnnnnnnnnnnn"),
    ("FO", "nnnnnnnnnnnnnn"), ("GE", "aannnnnnnnnnnnnnnn"), ("GI", "aaaaccccccccccccccc"),
    ("GL", "nnnnnnnnnnnnnn"), ("GT", "cccccccccccccccccccccccc"), ("IQ", "aaaannnnnnnnnnnnnnn"),
    ("JO", "aaaannnncccccccccccccccccc"), ("KW", "aaaacccccccccccccccccccccc"), ("LB", "nnnncccccccccccccccccccc"),
    ("LC", "aaaacccccccccccccccccccccccc"), ("MD", "cccccccccccccccccccc"), ("ME", "nnnnnnnnnnnnnnnnnn"),
    ("MK", "nnnccccccccccnn"), ("MR", "nnnnnnnnnnnnnnnnnnnnnnn"), ("MU", "aaaannnnnnnnnnnnnnnnnnnaaa"),
    ("PK", "aaaacccccccccccccccc"), ("PS", "aaaaccccccccccccccccccccc"), ("QA", "aaaaccccccccccccccccccccc"),
    ("RS", "nnnnnnnnnnnnnnnnnn"), ("SC", "aaaannnnnnnnnnnnnnnnnnnnaaa"), ("ST", "nnnnnnnnnnnnnnnnnnnnn"),
    ("SV", "aaaannnnnnnnnnnnnnnnnnnn"), ("TL", "nnnnnnnnnnnnnnnnnnn"), ("TN", "nnnnnnnnnnnnnnnnnnnn"),
    ("UA", "nnnnnnccccccccccccccccccc"), ("VA", "nnnnnnnnnnnnnnnnnn"), ("VG", "aaaannnnnnnnnnnnnnnn"),
    ("XK", "nnnnnnnnnnnnnnnn"), ("LY", "nnnnnnnnnnnnnnnnnnnnn"), ("SD", "nnnnnnnnnnnnnn"),
    ("RU", "nnnnnnnnnnnnnnccccccccccccccc"), ("MN", "nnnnnnnnnnnnnnnn"), ("NI", "aaaannnnnnnnnnnnnnnnnnnn"),
    ("FK", "aannnnnnnnnnnn"), ("OM", "nnncccccccccccccccc"),
]


def iban(country, shape):
    bban = ""
    for c in shape:
        if c == "n":
            bban += R.choice("0123456789")
        elif c == "a":
            bban += R.choice("ABCDEFGHIJKLMNOPQRSTUVWXYZ")
        elif c == "c":
            bban += R.choice("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")
        else:
            bban += c
    rearranged = bban + country + "00"
    number = int("".join(str(int(ch, 36)) for ch in rearranged))
    check = 98 - number % 97
    return country + "%02d" % check + bban


IBAN_CONTEXTS = ["IBAN: {}", "Please transfer to {} by Friday.", "Bankverbindung {}", "رقم الآيبان {}",
                 "Реквизиты: IBAN {}", "compte {}", "{}"]


def ibans():
    rows = []
    for n, (country, shape) in enumerate(IBANS):
        value = iban(country, shape)
        if n % 2:
            value = " ".join(value[i:i + 4] for i in range(0, len(value), 4))
        rows.append(("IBAN", country, R.choice(IBAN_CONTEXTS).format("[[" + value + "]]")))
    return rows


def luhn_complete(prefix, length):
    body = prefix + "".join(R.choice("0123456789") for _ in range(length - len(prefix) - 1))
    total = 0
    for i, ch in enumerate(reversed(body)):
        d = int(ch)
        if i % 2 == 0:
            d *= 2
            if d > 9:
                d -= 9
        total += d
    return body + str((10 - total % 10) % 10)


def grouped(number, groups):
    out, at = [], 0
    for g in groups:
        out.append(number[at:at + g])
        at += g
    return out


CARDS = [
    ("amex", "37", 15, (4, 6, 5), " "), ("diners", "36", 14, (4, 6, 4), " "), ("jcb", "3569", 16, (4, 4, 4, 4), "-"),
    ("unionpay", "6250", 19, (4, 4, 4, 4, 3), " "), ("mir", "2202", 16, (4, 4, 4, 4), " "),
    ("maestro", "6759", 19, (4, 4, 4, 4, 3), " "), ("rupay", "6521", 16, (4, 4, 4, 4), ""),
    ("elo", "506727", 16, (4, 4, 4, 4), " "), ("troy", "9792", 16, (4, 4, 4, 4), " "),
    ("discover", "6011", 16, (4, 4, 4, 4), "-"), ("dankort", "5019", 16, (4, 4, 4, 4), " "),
    ("verve", "506105", 19, (4, 4, 4, 4, 3), ""),
]
CARD_CONTEXTS = ["Card number: {}", "paid with {} exp 09/28", "Kartennummer {}", "carte {} (CVV sur le dos)", "{}"]


def cards():
    rows = []
    for name, prefix, length, groups, sep in CARDS:
        number = luhn_complete(prefix, length)
        rows.append(("CREDIT_CARD", name, R.choice(CARD_CONTEXTS).format(
            "[[" + sep.join(grouped(number, groups)) + "]]")))
    return rows


def others():
    return [
        ("EMAIL", "email", "Écrivez à [[camille.dupont+factures@atelier-lumiere.fr]] avant lundi."),
        ("EMAIL", "email", "联系人：[[wang.lei@mail.example.cn]]"),
        ("EMAIL", "email", "reply-to: <[[ops-oncall@eu.corp.example.photography]]>"),
        ("IP_ADDRESS", "ipv4", "Failed password for invalid user admin from [[203.0.113.77]] port 50122 ssh2"),
        ("IP_ADDRESS", "ipv4", "открыть http://[[192.168.88.1]]:8080/ в браузере"),
        ("US_SSN", "dashed", "SSN on file: [[512-43-7781]]"),
        ("US_SSN", "spaced", "Social Security No. [[478 21 9034]]"),
    ]


def lookalike_rows():
    imei = luhn_complete("35", 15)
    iccid = luhn_complete("8949", 19)
    rows = [
        ("device", "IMEI: %s" % imei),
        ("device", "IMEI1 %s / IMEI2 %s" % (luhn_complete("86", 15), luhn_complete("86", 15))),
        ("device", "ICCID %s" % iccid),
        ("device", "Serial Number: C02%s" % "".join(R.choice("ABCDEFGHJKLMNPQRSTUVWXYZ0123456789") for _ in range(9))),
        ("device", "MEID A0000%s" % "".join(R.choice("0123456789ABCDEF") for _ in range(9))),
        ("shop", "Order # %s-%s-%s" % (digits(3), digits(7), digits(7))),
        ("shop", "EAN %s" % luhn_complete("400638", 13)),
        ("shop", "GTIN-14 %s" % digits(14, "1")),
        ("shop", "SKU 8801643-557216-004"),
        ("shop", "Invoice INV-2024-00012345, due 2024-06-30"),
        ("shop", "Artikelnr. 4711-0815-2230"),
        ("bank", "Sort code 20-00-00, account 55779911"),
        ("bank", "BIC DEUTDEFF500, BLZ 500 700 10"),
        ("bank", "routing number 021000021"),
        ("bank", "Reference RF18 5390 0754 7034"),
        ("log", '{"ts": %d, "level": "info", "msg": "started"}' % R.randrange(1700000000000, 1760000000000)),
        ("log", "epoch=%d pid=%d" % (R.randrange(1700000000, 1760000000), R.randrange(1000, 99999))),
        ("log", "request took 1234567 ns (1.234567 ms)"),
        ("log", "Build 10.0.22631.3447 (23H2)"),
        ("log", "kernel: [ 8812.337120] usb 1-1.2: new high-speed USB device number 5"),
        ("log", "ident 1.3.6.1.4.1.2021.10.1.3.1"),
        ("log", "range 10000-20000-30000 processed"),
        ("math", "pi ≈ 3.14159265358979323846"),
        ("math", "e = 2.718281828459045"),
        ("math", "checksum 0x1F4A 0x22B7 0x90CC 0x0001"),
        ("geo", "48.858844, 2.294351"),
        ("geo", "lat -33.8567844 lon 151.2152967"),
        ("geo", "grid ref SU 12345 67890"),
        ("time", "Opening hours 09:00-12:30, 14:00-18:30"),
        ("time", "2024-05-02T10:14:07.123456+02:00"),
        ("time", "Duration: 00:12:34.567"),
        ("version", "Chrome/124.0.6367.119 Safari/537.36"),
        ("version", "firmware v2.4.11.20240415"),
        ("version", "libssl3 3.0.11-1~deb12u2 amd64"),
        ("phone_bill", "Call duration 1234567 s, 987654 units"),
        ("phone_bill", "Tarif 19,99 € / Monat, Vertragsnr. 2024 0502 1234"),
        ("transport", "Flight LH 2034 departs 14:25 from gate B45"),
        ("transport", "Container MSCU 123456 7"),
        ("transport", "tracking 1Z999AA10123456784"),
        ("transport", "Sendungsnummer 00340434161234567890"),
        ("id", "ticket #4521-887-2210"),
        ("id", "Case 00123456 opened"),
        ("id", "PID 123456789 exited with status 0"),
        ("id", "inode 1234567890 links 1"),
        ("id", "product key XXXXX-XXXXX-XXXXX-XXXXX"),
        ("sport", "Final score 102-98, attendance 18,997"),
        ("sport", "lap times 1:23.456 1:23.789 1:24.012"),
        ("finance", "BTC 0.00123456 ≈ 81.23 USD"),
        ("finance", "Total: 1 234 567,89 €"),
        ("finance", "ISIN US0378331005 WKN 865985"),
        ("network", "MAC 00:1A:2B:3C:4D:5E"),
        ("network", "port range 49152-65535"),
        ("network", "VLAN 1001-1010,2001-2005"),
        ("code", "static const int table[] = {1024, 2048, 4096, 8192, 16384};"),
        ("code", "0x7ffd5a2b3c40 0x7ffd5a2b3c48"),
        ("code", "u'\\u0434\\u043e\\u0431\\u0440\\u044b\\u0439'"),
        ("lottery", "Numbers drawn: 04 11 19 27 38 45, bonus 07"),
        ("isbn", "ISBN 978-0-13-110362-7"),
    ]
    return rows


def main():
    out = sys.argv[1]
    true_rows = phones() + ibans() + cards() + others()
    with open(out + "/third_true.tsv", "w", encoding="utf-8") as f:
        f.write("# Generated by make_third_corpus.py: TYPE, format, text with the value in [[ ]].\n")
        for t, fmt, text in true_rows:
            f.write("%s\t%s\t%s\n" % (t, fmt, text))
    with open(out + "/third_lookalikes.tsv", "w", encoding="utf-8") as f:
        f.write("# Generated by make_third_corpus.py: source, text that holds no personal data.\n")
        for source, text in lookalike_rows():
            f.write("%s\t%s\n" % (source, text.replace("\\", "\\\\")))


if __name__ == "__main__":
    main()
