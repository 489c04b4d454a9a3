#!/usr/bin/env python3
"""Writes a benchmark corpus of texts dense with personal data, one folder
per category, deterministically (seeded): contact spreadsheets in the
formats of several countries (Excel's semicolons and decimal commas, quoted
commas, tabs), vCards, CRM exports, SQL dumps of user tables, LDIF address
books, payroll lists with IBANs, and the same kinds of rows in Cyrillic,
Japanese and mixed scripts. Every value is generated: phone numbers in the
national and international forms of each country, e-mail addresses, IBANs
with valid check digits, card numbers of test ranges, IPv4 addresses, amounts
and dates in local notation.

    contact_corpus.py OUT_DIR [ITEMS_PER_CATEGORY]

Prints one line per category with its item count and size."""
import os
import random
import sys
import unicodedata

SEED = 20261216
DEFAULT_ITEMS = 40
MIN_ROWS = 40
MAX_ROWS = 400

FIRST = {
    "latin": ["Anna", "Jürgen", "Zoë", "Søren", "Łukasz", "María José", "François", "Ayşe", "Nguyễn", "Liam",
              "Priya", "Kofi", "Yael", "Hiroshi", "Chloé", "Björn", "Ines", "Matteo", "Dóra", "Tomáš"],
    "cyrillic": ["Олег", "Татьяна", "Дмитрий", "Анна", "Сергей", "Екатерина", "Юлия", "Иван"],
    "greek": ["Γιώργος", "Μαρία", "Νίκος", "Ελένη", "Δημήτρης"],
    "arabic": ["محمد", "فاطمة", "أحمد", "ليلى"],
    "hebrew": ["דוד", "שרה", "יוסי", "מיכל"],
    "cjk": ["太郎", "花子", "伟", "芳", "민준", "서연"],
    "devanagari": ["राहुल", "प्रिया", "अमित"],
}
LAST = {
    "latin": ["Müller", "García", "Nowak", "Dubois", "Rossi", "Jensen", "Yılmaz", "O'Brien", "Silva", "Kowalski",
              "Smith", "Haddad", "Cohen", "Mensah", "Novák", "Papadopoulos", "Öztürk", "Lefèvre"],
    "cyrillic": ["Иванов", "Петрова", "Смирнов", "Кузнецова", "Попов"],
    "greek": ["Παπαδόπουλος", "Νικολάου", "Γεωργίου"],
    "arabic": ["الحسن", "العلي", "حداد"],
    "hebrew": ["כהן", "לוי", "מזרחי"],
    "cjk": ["山田", "佐藤", "王", "李", "김", "박"],
    "devanagari": ["शर्मा", "वर्मा", "गुप्ता"],
}
CITIES = ["Berlin", "München", "Zürich", "Wien", "Paris", "Lyon", "Madrid", "São Paulo", "Kraków", "Москва",
          "Αθήνα", "東京", "서울", "القاهرة", "תל אביב", "मुंबई", "Lagos", "Austin", "London", "Praha"]
STREETS = ["Hauptstraße", "rue de la Paix", "Calle Mayor", "ul. Długa", "Main Street", "улица Ленина",
           "Οδός Ερμού", "Via Roma", "Baker Street", "Kärntner Straße"]
DOMAINS = ["example.com", "example.org", "mail.example.net", "firma.example.de", "uni.example.ac.uk",
           "example.fr", "example.co.jp"]


def digits(rng, n):
    return "".join(rng.choice("0123456789") for _ in range(n))


def nonzero(rng):
    return rng.choice("123456789")


# Phone numbers as each country writes them, nationally and internationally.
def phone_de(rng):
    area = nonzero(rng) + digits(rng, rng.randint(1, 3))
    local = digits(rng, rng.randint(5, 8))
    return rng.choice([f"0{area} {local}", f"0{area}/{local}", f"+49 {area} {local}", f"+49 (0){area} {local}",
                       f"0{area}-{local[:3]}-{local[3:]}", f"01{rng.choice('567')}{digits(rng, 1)} {digits(rng, 7)}"])


def phone_fr(rng):
    pairs = [digits(rng, 2) for _ in range(4)]
    first = rng.choice("1234567")
    return rng.choice([f"0{first} " + " ".join(pairs), f"0{first}." + ".".join(pairs),
                       f"+33 {first} " + " ".join(pairs), f"+33 (0){first} " + " ".join(pairs)])


def phone_us(rng):
    area = nonzero(rng) + digits(rng, 2)
    exchange = nonzero(rng) + digits(rng, 2)
    line = digits(rng, 4)
    return rng.choice([f"({area}) {exchange}-{line}", f"{area}-{exchange}-{line}", f"+1 {area} {exchange} {line}",
                       f"+1 ({area}) {exchange}-{line}", f"1-{area}-{exchange}-{line}"])


def phone_uk(rng):
    return rng.choice([f"020 {digits(rng, 4)} {digits(rng, 4)}", f"+44 20 {digits(rng, 4)} {digits(rng, 4)}",
                       f"07{digits(rng, 3)} {digits(rng, 6)}", f"+44 (0)161 {digits(rng, 3)} {digits(rng, 4)}"])


def phone_ru(rng):
    return rng.choice([f"+7 (495) {digits(rng, 3)}-{digits(rng, 2)}-{digits(rng, 2)}",
                       f"8 (812) {digits(rng, 3)}-{digits(rng, 2)}-{digits(rng, 2)}",
                       f"+7 9{digits(rng, 2)} {digits(rng, 3)}-{digits(rng, 2)}-{digits(rng, 2)}"])


def phone_jp(rng):
    return rng.choice([f"03-{digits(rng, 4)}-{digits(rng, 4)}", f"090-{digits(rng, 4)}-{digits(rng, 4)}",
                       f"+81 3 {digits(rng, 4)} {digits(rng, 4)}", f"06-{digits(rng, 4)}-{digits(rng, 4)}"])


def phone_br(rng):
    return rng.choice([f"(11) 9{digits(rng, 4)}-{digits(rng, 4)}", f"+55 11 9{digits(rng, 4)}-{digits(rng, 4)}",
                       f"(21) {digits(rng, 4)}-{digits(rng, 4)}"])


def phone_in(rng):
    return rng.choice([f"+91 98{digits(rng, 3)} {digits(rng, 5)}", f"098{digits(rng, 3)} {digits(rng, 5)}",
                       f"022 {digits(rng, 4)} {digits(rng, 4)}"])


def phone_es(rng):
    return rng.choice([f"+34 6{digits(rng, 2)} {digits(rng, 3)} {digits(rng, 3)}",
                       f"91 {digits(rng, 3)} {digits(rng, 2)} {digits(rng, 2)}"])


def phone_pl(rng):
    return rng.choice([f"+48 {digits(rng, 3)} {digits(rng, 3)} {digits(rng, 3)}",
                       f"{nonzero(rng)}{digits(rng, 2)}-{digits(rng, 3)}-{digits(rng, 3)}"])


PHONES = {"de": phone_de, "fr": phone_fr, "us": phone_us, "uk": phone_uk, "ru": phone_ru, "jp": phone_jp,
          "br": phone_br, "in": phone_in, "es": phone_es, "pl": phone_pl}

IBAN_LENGTHS = {"DE": 22, "FR": 27, "ES": 24, "IT": 27, "NL": 18, "AT": 20, "CH": 21, "GB": 22, "PL": 28, "BE": 16}


def iban(rng, country=None, grouped=None):
    country = country or rng.choice(sorted(IBAN_LENGTHS))
    bban = digits(rng, IBAN_LENGTHS[country] - 4)
    rearranged = bban + "".join(str(ord(c) - 55) for c in country) + "00"
    check = 98 - int(rearranged) % 97
    value = f"{country}{check:02d}{bban}"
    if grouped if grouped is not None else rng.random() < 0.5:
        value = " ".join(value[i:i + 4] for i in range(0, len(value), 4))
    return value


def luhn_complete(prefix, length, rng):
    body = prefix + digits(rng, length - len(prefix) - 1)
    total = 0
    for i, c in enumerate(reversed(body)):
        d = int(c)
        if i % 2 == 0:
            d *= 2
            d -= 9 if d > 9 else 0
        total += d
    return body + str((10 - total % 10) % 10)


def card(rng):
    number = luhn_complete(rng.choice(["4", "51", "55", "2221", "37", "6011"]), rng.choice([16, 16, 15]), rng)
    return rng.choice([number, " ".join(number[i:i + 4] for i in range(0, len(number), 4))])


def ascii_fold(name):
    """The letters of a name as an address's local part takes them: accents
    dropped, letters of other scripts left out."""
    name = name.lower().translate(str.maketrans({"ß": "ss", "ł": "l", "ø": "o", "ı": "i"}))
    name = unicodedata.normalize("NFKD", name)
    return "".join(c for c in name if "a" <= c <= "z") or "user"


def person(rng, script=None):
    script = script or rng.choice(["latin"] * 6 + sorted(FIRST))
    first = rng.choice(FIRST[script])
    last = rng.choice(LAST[rng.choice([script, "latin"])])
    mail = f"{ascii_fold(first)[:1]}.{ascii_fold(last)}{rng.randint(1, 99)}@{rng.choice(DOMAINS)}"
    return first, last, mail


def amount(rng, decimal=","):
    whole = rng.randint(1, 99999)
    cents = rng.randint(0, 99)
    if decimal == ",":
        return f"{whole:,}".replace(",", ".") + f",{cents:02d}"
    return f"{whole}.{cents:02d}"


def date(rng, style):
    y, m, d = rng.randint(2019, 2026), rng.randint(1, 12), rng.randint(1, 28)
    return {"iso": f"{y}-{m:02d}-{d:02d}", "de": f"{d:02d}.{m:02d}.{y}", "us": f"{m}/{d}/{y}",
            "fr": f"{d:02d}/{m:02d}/{y}", "jp": f"{y}年{m}月{d}日"}[style]


def rows(rng):
    return rng.randint(MIN_ROWS, MAX_ROWS)


def sheet(rng, header, separator, row, line_end="\n"):
    """A header line and rows of fields, row(i) giving the fields of row i."""
    lines = [header] + [separator.join(row(i)) for i in range(rows(rng))]
    return line_end.join(lines) + line_end


def csv_semicolon_de(rng):
    def row(i):
        first, last, mail = person(rng)
        return [str(10000 + i), first, f'"{last}"', mail, phone_de(rng), phone_de(rng), iban(rng, "DE"), amount(rng),
                date(rng, "de"), rng.choice(CITIES)]
    return sheet(rng, "Kundennr.;Vorname;Nachname;E-Mail;Telefon;Mobil;IBAN;Betrag;Datum;Ort", ";", row, "\r\n")


def csv_semicolon_fr(rng):
    def row(i):
        first, last, mail = person(rng)
        return [str(i + 1), first, last, mail, phone_fr(rng), iban(rng, "FR"), amount(rng) + " €", date(rng, "fr"),
                rng.choice(CITIES)]
    return sheet(rng, "N° client;Prénom;Nom;Courriel;Téléphone;IBAN;Montant;Date;Ville", ";", row, "\r\n")


def csv_quoted_us(rng):
    def row(i):
        first, last, mail = person(rng, "latin")
        fields = [i + 1, f"{last}, {first}", mail, phone_us(rng), f"{last} & Sons, Inc.",
                  f"{rng.randint(1, 9999)} {rng.choice(STREETS)}", rng.choice(["Austin, TX", "Boston, MA", "Denver, CO"]),
                  amount(rng, "."), date(rng, "us")]
        return [f'"{v}"' for v in fields]
    return sheet(rng, '"id","name","email","phone","company","street","city","balance","signup"', ",", row)


def csv_tab_international(rng):
    def row(_):
        country = rng.choice(sorted(PHONES))
        first, last, mail = person(rng)
        return [f"{first} {last}", mail, PHONES[country](rng), country.upper(), rng.choice(CITIES), iban(rng),
                amount(rng, rng.choice([",", "."]))]
    return sheet(rng, "name\temail\tphone\tcountry\tcity\tiban\tamount", "\t", row)


def csv_cyrillic(rng):
    def row(_):
        first, last, mail = person(rng, "cyrillic")
        return [f"{last} {first}", mail, phone_ru(rng), rng.choice(["Москва", "Санкт-Петербург", "Казань"]),
                f'"{amount(rng)} ₽"', date(rng, "de")]
    return sheet(rng, "ФИО,Email,Телефон,Город,Сумма,Дата", ",", row)


def csv_japanese(rng):
    def row(_):
        first, last, mail = person(rng, "cjk")
        return [f"{last} {first}", mail, phone_jp(rng), f"東京都港区{rng.randint(1, 9)}-{rng.randint(1, 30)}",
                f"{rng.randint(100, 999999)}円", date(rng, "jp")]
    return sheet(rng, "氏名,メール,電話番号,住所,金額,登録日", ",", row)


def vcards(rng):
    out = []
    for _ in range(rows(rng) // 3):
        country = rng.choice(sorted(PHONES))
        first, last, mail = person(rng)
        out += ["BEGIN:VCARD", "VERSION:3.0", f"N:{last};{first};;;", f"FN:{first} {last}",
                f"ORG:{last} GmbH", f"EMAIL;TYPE=INTERNET,WORK:{mail}",
                f"TEL;TYPE=CELL:{PHONES[country](rng)}", f"TEL;TYPE=WORK,VOICE:{PHONES[country](rng)}",
                f"ADR;TYPE=HOME:;;{rng.randint(1, 200)} {rng.choice(STREETS)};{rng.choice(CITIES)};;{digits(rng, 5)};",
                f"BDAY:{date(rng, 'iso')}", f"NOTE:IBAN {iban(rng)}", "END:VCARD"]
    return "\r\n".join(out) + "\r\n"


def crm_export(rng):
    def row(_):
        country = rng.choice(sorted(PHONES))
        _, last, mail = person(rng)
        ip = f"10.{rng.randint(0, 255)}.{rng.randint(0, 255)}.{rng.randint(1, 254)}"
        note = rng.choice([f"call back on {PHONES[country](rng)}", f"prefers e-mail ({mail})",
                           f"card on file {card(rng)}", "met at the fair", f"server {ip}"])
        return [f"{last} Holding", mail, PHONES[country](rng), PHONES[country](rng), PHONES[country](rng),
                iban(rng, grouped=False), f"DE{digits(rng, 9)}", amount(rng, "."), date(rng, "iso"), f'"{note}"']
    header = "Account Name,Owner Email,Main Phone,Mobile,Fax,Billing IBAN,VAT ID,Annual Revenue,Last Contact,Notes"
    return sheet(rng, header, ",", row)


def sql_users(rng):
    out = ["-- users table", "CREATE TABLE users (id integer PRIMARY KEY, full_name text, email text, phone text,"
           " last_ip inet, iban text, created_at timestamp);"]
    values = []
    for i in range(rows(rng)):
        country = rng.choice(sorted(PHONES))
        first, last, mail = person(rng)
        ip = f"{rng.randint(1, 223)}.{rng.randint(0, 255)}.{rng.randint(0, 255)}.{rng.randint(1, 254)}"
        full = f"{first} {last}".replace("'", "''")
        values.append(f"({i + 1}, '{full}', '{mail}', '{PHONES[country](rng)}', '{ip}', '{iban(rng, grouped=False)}',"
                      f" '{date(rng, 'iso')} {rng.randint(0, 23):02d}:{rng.randint(0, 59):02d}:{rng.randint(0, 59):02d}')")
    for k in range(0, len(values), 50):
        out.append("INSERT INTO users VALUES " + ",\n  ".join(values[k:k + 50]) + ";")
    return "\n".join(out) + "\n"


def ldif(rng):
    out = []
    for _ in range(rows(rng) // 3):
        country = rng.choice(sorted(PHONES))
        first, last, mail = person(rng)
        out += [f"dn: cn={first} {last},mail={mail}", "objectclass: top", "objectclass: person",
                f"givenName: {first}", f"sn: {last}", f"cn: {first} {last}", f"mail: {mail}",
                f"telephoneNumber: {PHONES[country](rng)}", f"mobile: {PHONES[country](rng)}",
                f"l: {rng.choice(CITIES)}", f"street: {rng.choice(STREETS)} {rng.randint(1, 99)}", ""]
    return "\n".join(out)


def payroll(rng):
    def row(i):
        first, last, _ = person(rng)
        return [f"P{1000 + i}", f"{last}, {first}", iban(rng, rng.choice(["DE", "AT", "CH"])),
                f"GENODEF1{digits(rng, 3)}", amount(rng), amount(rng), digits(rng, 11),
                f"{digits(rng, 2)} {digits(rng, 6)} {rng.choice('ABCMNS')} {digits(rng, 3)}", phone_de(rng)]
    return sheet(rng, "Personalnr;Name;IBAN;BIC;Brutto;Netto;Steuer-ID;SV-Nr;Telefon", ";", row, "\r\n")


CATEGORIES = {
    "contacts_de_semicolon": csv_semicolon_de,
    "contacts_fr_semicolon": csv_semicolon_fr,
    "contacts_us_quoted": csv_quoted_us,
    "contacts_tab_international": csv_tab_international,
    "contacts_cyrillic": csv_cyrillic,
    "contacts_japanese": csv_japanese,
    "vcards": vcards,
    "crm_export": crm_export,
    "sql_users": sql_users,
    "ldif_address_book": ldif,
    "payroll_semicolon": payroll,
}


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    out_dir = sys.argv[1]
    items = int(sys.argv[2]) if len(sys.argv) > 2 else DEFAULT_ITEMS
    rng = random.Random(SEED)
    for name, make in CATEGORIES.items():
        folder = os.path.join(out_dir, name)
        os.makedirs(folder, exist_ok=True)
        size = 0
        for i in range(items):
            text = make(rng)
            size += len(text.encode("utf-8"))
            with open(os.path.join(folder, f"{i:04d}.txt"), "w", encoding="utf-8", newline="") as f:
                f.write(text)
        print(f"{name}: {items} items, {size / 1e6:.1f} MB")
    return 0


if __name__ == "__main__":
    sys.exit(main())
