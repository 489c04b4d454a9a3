#include "stage_a/personal_data_checks.h"

#include <gtest/gtest.h>
#include <utf8proc.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "differential_corpus.h"
#include "found_entity.h"
#include "stage_a/personal_data.h"
#include "stage_a/personal_data_context.h"
#include "stage_a/personal_data_phone_plan.h"
#include "stage_a/personal_data_text.h"

namespace {

TEST(CardScheme, LengthAndLeadingDigitsOfAScheme) {
  struct Case {
    const char* digits;
    bool card;
  } cases[] = {
      {"4111111111111111", true},     // Visa, 16
      {"4222222222222", true},        // Visa, 13
      {"4000056655665556111", true},  // Visa, 19
      {"5555555555554444", true},     // Mastercard
      {"2221000000000009", true},     // Mastercard, 2-series
      {"378282246310005", true},      // American Express
      {"6011111111111117", true},     // Discover
      {"30569309025904", true},       // Diners Club
      {"3530111333300000", true},     // JCB
      {"6200000000000005", true},     // UnionPay
      {"6759649826438453", true},     // Maestro
      {"2200000000000004", true},     // Mir
      {"6521000000000000", true},     // RuPay
      {"9792000000000000", true},     // Troy
      {"5067270000000000", true},     // Elo
      {"5090000000000000", true},     // Elo
      {"5019000000000000", true},     // Dankort
      {"5061050000000000000", true},  // Verve, 19
      {"5078650000000000", true},     // Verve, 16
      {"9860000000000000", true},     // Humo
      {"8600000000000000", true},     // UzCard
      {"6703000000000000000", true},  // Bancontact, 19
      {"5066980000000000", false},    // just below Elo's range
      {"5019000000000", false},       // Dankort with 13 digits
      {"50610500000000000", false},   // Verve with 17 digits
      {"490154203237518", false},     // an IMEI: 15 digits, Visa issues 13, 16 or 19
      {"356938035643809", false},     // an IMEI: JCB issues 16 to 19
      {"1718035200126", false},       // a millisecond timestamp: no scheme starts with 1
      {"41111111111111", false},      // Visa with 14 digits
      {"3782822463100051", false},    // American Express with 16 digits
      {"5612345678901234", false},    // 56 is no Mastercard range
      {"2721000000000000", false},    // past the Mastercard 2-series
      {"", false},
      {"41111111111111111111111111111111111", false},
  };
  for (const auto& c : cases) EXPECT_EQ(fenx::is_card_scheme_number(c.digits), c.card) << c.digits;
}

TEST(CardScheme, LuhnValidNumbersOfNoSchemeAreNoCards) {
  for (const char* text : {"IMEI 490154203237518", "IMEI: 35-693803-564380-9", "ts 1718035200126"}) {
    for (const auto& e : fenx::detect_pii(text)) EXPECT_NE(e.type, "CREDIT_CARD") << text;
  }
}

using Found = fenx_test::FoundEntity;

std::vector<Found> phones_in(const std::string& text) {
  std::vector<Found> out;
  for (const auto& e : fenx::detect_pii(text))
    if (e.type == "PHONE") out.push_back({e.type, e.start, e.end, e.value_masked});
  return out;
}

TEST(PhoneLookalikes, NumbersThatAreSomethingElse) {
  const char* texts[] = {
      // Dates and times, in logs of several kinds and scripts.
      "ts=2026-06-11 14:23:01",
      "Start-Date: 2025-06-24  14:36:25",
      "2026-06-11 14:23:01.512 UTC [4411] LOG:  checkpoint starting",
      "الساعة 14:23:01 يوم 2026-06-11",
      "отчёт от 2026-06-11 14:23 готов",
      // Identifiers named as such, in several languages.
      "Invoice INV-2024-000123 due 2024-07-01",
      "Rechnung Nr. 2024-0815 vom 11.06.2026",
      "Invoice 2024-117",
      "Счёт № 2024-117 от 11.06.2026",
      "注文番号 2024-000123",
      "Kundennummer 10045872",
      "No. 2024-117",
      // Codes and check digits.
      "UPS 1Z999AA10123456784",
      "ISBN 0-306-40615-2",
      "EAN 4006381333931",
      "Barcode 4 006381 333931",
      "Part 0-8888-0123-4",
      // Timestamps, sizes and program values.
      "created 1718035200",
      "updated_at: 1718035200123",
      "MemTotal:       24682132 kB",
      "size 104857600 bytes",
      "pid=4471982",
      "status installed ca-certificates:all 20230311+deb12u1",
      "x = 3.14159265358979",
      "pi 3 14159 26535 89793",
      // Grouped thousands and rows of numbers.
      "1 234 567 inhabitants",
      "1200 1350 1500 1650 1800",
      "rx_bytes 1234567890 tx_bytes 987654321",
      "Q1 1234567 1345678",
      // Compact dates, year ranges, positions, postal codes, constants.
      "* Snapshot, taken from the trunk (20210110).",
      "Fakturanummer 20260611-0042",
      "Copyright (C) 1997-2022 Free Software Foundation, Inc.",
      "SPDX-FileCopyrightText: 1989 - 1990, J. Doe",
      "CA\t+4612-05957\tAmerica/Glace_Bay",
      "AR\t-2411-06518\tAmerica/Argentina/Jujuy",
      "Boston, MA  02110-1301  USA",
      // A postal item's number in groups between its country codes, and
      // an access log's status and size.
      "LB 1209 38474 CN",
      "RR 123 456 785 DE",
      "192.0.2.10 - alice [10/Oct/2023:13:55:36 -0700] \"GET /a.gif HTTP/1.0\" 200 2326",
      "\"POST /api/v1/orders HTTP/2\" 404 153 \"-\" \"curl/8.5\"",
      // Postal codes after the mark or word that names them.
      "〒150-0002 東京都渋谷区渋谷2-21-1",
      "郵便番号 100-0005",
      "CEP 01310-100 São Paulo",
      "Código postal: 1269-046 Lisboa",
      "code postal 75008",
      "Postcode 1269-046",
      "почтовый индекс 101000, Москва",
      "邮编 100000",
      "우편번호 04524",
      // Groups of four without a phone word, as accounts and cards are
      // written.
      "0812 9833 9762",
      "#define EFD_NONBLOCK 00004000",
      // Bank, tax and document numbers named in several scripts.
      "BLZ 370 400 44",
      "Αριθμός τιμολογίου 2026-0042",
      "رقم الطلب 100045123",
      "מספר חשבונית 2026-0042",
      // An IBAN with a wrong check digit is not a phone number either.
      "GB82 WEST 1234 5698 7654 33",
  };
  for (const char* text : texts) EXPECT_EQ(phones_in(text), std::vector<Found>{}) << text;
}

TEST(PhoneLookalikes, PhoneNumbersKeepTheirSpansAndMasks) {
  struct Case {
    std::string text;
    Found phone;
  } cases[] = {
      {"Tel. 030 1234567", {"PHONE", 5, 16, "••••••••67"}},
      // A word naming a number is left to the word before it.
      {"Tel.-Nr. 030 1234567", {"PHONE", 9, 20, "••••••••67"}},
      {"Phone: 4155552671", {"PHONE", 7, 17, "••••••••71"}},
      {"Telefon:0301234567", {"PHONE", 8, 18, "••••••••67"}},
      {"тел. 8 (495) 123-45-67", {"PHONE", 8, 25, "•••••••••67"}},
      {"電話：03-1234-5678", {"PHONE", 9, 21, "••••••••78"}},
      {"Kontakt: 13812345678", {"PHONE", 9, 20, "•••••••••78"}},
      // The nearest naming word decides.
      {"Invoice 2024-117, call 030 1234567", {"PHONE", 23, 34, "••••••••67"}},
      // Formatted numbers need no word before them.
      {"+44 20 7946 0958", {"PHONE", 0, 16, "••••••••••58"}},
      {"(555) 123-4567 after six", {"PHONE", 0, 14, "••••••••67"}},
      // Capitals on one side only, or a quote that ends a name.
      {"Ring LB 030 1234567", {"PHONE", 8, 19, "••••••••67"}},
      {"\"Anna\" 030 1234567", {"PHONE", 7, 18, "••••••••67"}},
      {"ruf an: 0171 1234567!", {"PHONE", 8, 20, "•••••••••67"}},
      // Five digits and six after a hyphen: an area code, not a ZIP+4 code.
      {"Praxis 06151-123456", {"PHONE", 7, 19, "•••••••••56"}},
      {"© 1997-2026 Muster GmbH, Tel 030 1234567", {"PHONE", 30, 41, "••••••••67"}},
  };
  for (const auto& c : cases) EXPECT_EQ(phones_in(c.text), std::vector<Found>{c.phone}) << c.text;
}

TEST(PhoneLookalikes, AnIdentifierNamedAfterAPhoneIsNoPhone) {
  EXPECT_EQ(phones_in("Tel 030 1234567, Order 2024-117").size(), 1u);
  EXPECT_EQ(phones_in("Order 2024-117, Tel 030 1234567").size(), 1u);
}

// The types of the entities found in a text, in order.
std::vector<std::string> types_in(const std::string& text) {
  std::vector<std::string> out;
  for (const auto& e : fenx::detect_pii(text)) out.push_back(e.type);
  return out;
}

TEST(NumberingPlans, InternationalNumbersNeedAnAssignedCodeAndLength) {
  struct Case {
    const char* digits;
    bool fits;
  } cases[] = {
      {"14155552671", true},    // +1, ten digits
      {"1415555267", false},    // +1, nine
      {"442079460958", true},   // +44, ten
      {"33142685300", true},    // +33, nine
      {"3314268530", false},    // +33, eight
      {"4930123456", true},     // +49 allows short numbers
      {"8613812345678", true},  // +86 mobile
      {"35312345678", true},    // +353, a three-digit code
      {"9912345678", false},    // +99 is not assigned
      {"0123456789", false},    // no code begins with 0
      {"1234567", false},       // +1 and six digits
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(fenx::fits_international_plan(c.digits), c.fits) << c.digits;
}

TEST(NumberingPlans, ShapesNoPlanWritesAreNoPhones) {
  const char* texts[] = {
      "+1234 -567",                        // +1 with seven digits
      "+99 1234 5678",                     // no such calling code
      "Lotto 6 aus 49: 3 12 18 27 38 45",  // a lottery draw, by its shape and its word
      "04 11 23 35 41 47",                 // six pairs of ascending numbers
      "Mega Millions 03-15-22-37-41",      // five ascending numbers with hyphens
      "1 1000 1000 1048576",               // a lone first digit that is no trunk or code
      "5 12 34 56",                        // a lone digit and three pairs
      "1 72 23 24 18",                     // a lone 1 before four pairs
      "size 104857600",                    // digits without a separator or trunk prefix
      "986578788855",                      // a parcel number
      "123-456-7890",                      // no North American area code begins with 1
      "0123456789",                        // digits counting up
      "1.3.6.1.2.1.1.1",                   // an object identifier
      "version 1.2.3.4567",                // a version
      "12.34.56.78.90",                    // dots without a trunk prefix
  };
  for (const char* text : texts) EXPECT_TRUE(phones_in(text).empty()) << text;
}

TEST(NumberingPlans, PhonesInTheStylesOfNationalPlans) {
  const char* texts[] = {
      "01.42.68.53.00",                   // France, dotted pairs after the trunk 0
      "0470.12.34.56",                    // Belgium, dotted
      "+33.1.42.68.53.00",                // international, any grouping
      "0049 30 12345678",                 // the international prefix 00
      "+44 (0)20 7946 0958",              // a trunk 0 in parentheses
      "8 (495) 123-45-67",                // Russia's trunk 8
      "01711234567",                      // a trunk 0 without separators
      "Tel. 55512345",                    // a phone word claims a bare number
      "01 23 45 67 89",                   // France, five pairs
      "Celular: 987 712 481",             // Peru, a phone word in Spanish
      "HP: 0812-9833-9762",               // Indonesia, twelve digits in fours after the trunk 0
      "WA 0812 9833 9762",                // the same, named by its messenger
      "\u0111t: 091 234 56 78",           // Vietnam
      "\u092b\u094b\u0928: 98412 34567",  // India, in Hindi
      "Tel. 6 72 23 24 18",               // Cameroon, nine digits: the first alone, then pairs
      "T\u00e9l : 2 33 42 17 05",         // Cameroon, a fixed line
  };
  for (const char* text : texts) EXPECT_EQ(types_in(text), std::vector<std::string>{"PHONE"}) << text;
}

// Germany, Austria and the Balkan plans write the area code and a slash.
TEST(SlashedPhones, AreaCodeAndSlashAsNationalPlansWriteThem) {
  struct Case {
    std::string text;
    Found phone;
  } cases[] = {
      {"Tel. 030/1234567", {"PHONE", 5, 16, "••••••••67"}},
      {"Fax: 0711/123456-78", {"PHONE", 5, 19, "••••••••••78"}},
      {"Praxis Dr. Weber, 06151/872345", {"PHONE", 18, 30, "•••••••••45"}},
      {"Wien 0662/345678 (Büro)", {"PHONE", 5, 16, "••••••••78"}},
      {"Beograd, 011/323-4567", {"PHONE", 9, 21, "••••••••67"}},
      {"Zagreb 01/4567-890", {"PHONE", 7, 18, "•••••••90"}},
      {"Sarajevo 033/123-456", {"PHONE", 9, 20, "•••••••56"}},
      {"1001,Jürgen,040/5385575,Lagos", {"PHONE", 13, 24, "••••••••75"}},
      {"тел. 089/12345678", {"PHONE", 8, 20, "•••••••••78"}},
      {"電話 030/12345678", {"PHONE", 7, 19, "•••••••••78"}},
      // Groups that would take the number past twelve digits are left out.
      {"Tel 030/1234567 2024 Umsatz", {"PHONE", 4, 15, "••••••••67"}},
      {"Tel.: 030/12 34 56", {"PHONE", 6, 18, "•••••••56"}},
  };
  for (const auto& c : cases) EXPECT_EQ(phones_in(c.text), std::vector<Found>{c.phone}) << c.text;
}

TEST(SlashedPhones, DatesFractionsPathsAndCodesStayOut) {
  const char* texts[] = {
      "am 01/06/2026 um 10 Uhr",           // a date
      "gültig bis 07/2026",                // month and year
      "05/20/2024",                        // a US date
      "Ergebnis 0/12345678",               // no area code after the 0
      "Seite 012/345",                     // too few digits for a phone
      "/usr/lib/0311/1234567",             // part of a path
      "v0.12/1234567",                     // after a dotted version
      "Rechnung 0815/123456 vom 3.",       // an invoice number
      "Aktenzeichen Az 0123/456789/2024",  // a file reference with another slash
      "0711/1234567a",                     // letters after it
      "Menge 0250/1000 kg",                // a unit after it
      "030/1234567.5",                     // dotted digits after it
      "0001/2024",                         // no area code begins with 0
      "ID=030/1234567",                    // joined to a name
      "Order 030/1234567",                 // named as an order
      "030/123456789012345",               // longer than any plan's number
  };
  for (const char* text : texts) EXPECT_EQ(phones_in(text), std::vector<Found>{}) << text;
}

TEST(SocialSecurityNumbers, IssuedNumbersWithHyphensOrBlanks) {
  EXPECT_EQ(types_in("SSN 078-05-1121"), std::vector<std::string>{"US_SSN"});
  EXPECT_EQ(types_in("SSN 123 45 6789"), std::vector<std::string>{"US_SSN"});
  EXPECT_EQ(types_in("123 45 6789"), std::vector<std::string>{"US_SSN"});
  // Areas 000, 666 and 900 to 999, group 00 and serial 0000 are never issued;
  // such a number is no phone either.
  for (const char* text : {"900-45-1234", "999 12 3456", "666-12-3456", "000-12-3456", "123-00-4567",
                           "123-45-0000", "ITIN 912-70-1234"})
    EXPECT_TRUE(types_in(text).empty()) << text;
  // Named as something else, or cut out of a longer number.
  for (const char* text : {"part no. 123-45-6789", "Order 555-12-3456", "+1 123 45 6789", "12 123 45 6789 1"})
    EXPECT_EQ(std::count(types_in(text).begin(), types_in(text).end(), "US_SSN"), 0) << text;
  EXPECT_TRUE(fenx::is_issued_ssn("001-01-0001"));
  EXPECT_TRUE(fenx::is_issued_ssn("899 99 9999"));
  EXPECT_FALSE(fenx::is_issued_ssn("900-01-0001"));
}

TEST(Ipv4Lookalikes, VersionsAndObjectIdentifiersAreNoAddresses) {
  for (const char* text : {"[assembly: AssemblyVersion(\"1.0.0.0\")]", "<version>3.1.4.1</version>",
                           "\"version\": \"1.2.3.4\"", "FileVersion: 6.1.7601.17", "Firmware 2.10.4.12",
                           "OID 1.3.6.1.2.1.1", ".1.3.6.1.2.1.2.2.1.10.2 = Counter32: 1", "section 4.2.1.3"})
    EXPECT_TRUE(types_in(text).empty()) << text;
  for (const char* text : {"server 10.0.0.1", "from 203.0.113.7 port 22", "1.2.3.4", "IP: 8.8.8.8",
                           "Server 192.168.1.20", "serverVersion 2; host 10.1.2.3"})
    EXPECT_EQ(types_in(text), std::vector<std::string>{"IP_ADDRESS"}) << text;
}

TEST(IbanAndCard, AnIbanInGroupsIsNoCard) {
  // The BBAN of this IBAN, grouped, is also a Luhn-valid number of a card
  // scheme's length and leading digits.
  EXPECT_EQ(types_in("DE81 3956 9121 4901 4270 34"), std::vector<std::string>{"IBAN"});
  EXPECT_EQ(types_in("IBAN: DE81 3956 9121 4901 4270 34, card 4111 1111 1111 1111"),
            (std::vector<std::string>{"IBAN", "CREDIT_CARD"}));
}

}  // namespace

namespace {

// Lines with naming words at every distance from the numbers after them,
// several numbers per line, words cut by the window's start, words of
// other scripts and in capitals, and line breaks between words and numbers.
std::vector<std::string> context_texts() {
  const std::vector<std::string_view> pieces = {"Tel ",
                                                "tel.",
                                                "TEL:",
                                                "Telefon ",
                                                "phone",
                                                "Fax",
                                                "Rechnung ",
                                                "Invoice",
                                                "INV ",
                                                "inv",
                                                "Nr. ",
                                                "No ",
                                                "# ",
                                                "№ ",
                                                "ssn ",
                                                "SSN:",
                                                "social security ",
                                                "zip ",
                                                "Lotto ",
                                                "тел. ",
                                                "ТЕЛ ",
                                                "電話 ",
                                                "番号 ",
                                                "Order#",
                                                "po ",
                                                "pos ",
                                                "hotel ",
                                                "x",
                                                "_",
                                                "-",
                                                ", ",
                                                " ",
                                                "  ",
                                                "\n",
                                                "\r\n",
                                                "é",
                                                "İ",
                                                "Ⱥ",
                                                "12",
                                                "030 1234567",
                                                "+49 30 1234567",
                                                "(030) 1234567",
                                                "123-45-6789",
                                                "2024-117",
                                                "a@b.cd",
                                                "mega millions ",
                                                "numéros gagnants ",
                                                std::string_view("\xC3", 1),
                                                "aaaaaaaaaaaaaaaaaaaa"};
  std::mt19937 rng(20261216);
  std::vector<std::string> out = fenx::testing::all_texts();
  for (size_t i = 0; i < 4000; ++i) {
    std::string text;
    for (size_t n = rng() % 24; n > 0; --n) text += pieces[rng() % pieces.size()];
    out.push_back(std::move(text));
  }
  return out;
}

// A reader asked about the numbers of a text in order, reusing what it read,
// answers as a fresh look at each number.
TEST(NumberContextReader, AnswersAsAFreshLookAtEachNumber) {
  size_t named = 0;
  for (const std::string& text : context_texts()) {
    fenx::NumberContextReader reader(text);
    for (size_t at = 0; at < text.size(); ++at) {
      const char c = text[at];
      if (!((c >= '0' && c <= '9') || c == '+' || c == '(' || c == 'x')) continue;
      const fenx::NumberContext reused = reader.at(at);
      ASSERT_EQ(reused, fenx::number_context(text, at))
          << "at " << at << " in " << testing::PrintToString(text);
      named += reused != fenx::NumberContext::none;
    }
  }
  EXPECT_GT(named, 10000u);
}

// The reader reads the characters of the scripts without case as their own
// lower case, without asking the Unicode tables; the tables must agree.
TEST(NumberContextReader, ScalarsTakenAsCaselessAreTheirOwnLowerCase) {
  size_t caseless = 0;
  for (char32_t c = 0x80; c <= 0xFFFF; ++c) {
    if (!fenx::is_caseless_wide(c)) continue;
    ++caseless;
    ASSERT_EQ(utf8proc_tolower(static_cast<utf8proc_int32_t>(c)), static_cast<utf8proc_int32_t>(c))
        << std::hex << static_cast<uint32_t>(c);
  }
  EXPECT_GT(caseless, 40000u);
}

TEST(NumberContextReader, TheNearestWordOnTheLineWithinTheWindowDecides) {
  using fenx::NumberContext;
  struct Case {
    std::string text;
    NumberContext context;
  } cases[] = {
      {"Tel 030 1234567", NumberContext::phone},
      {"TELEFON: 030 1234567", NumberContext::phone},
      {"Invoice 2024-117", NumberContext::identifier},
      {"Tel 030 1234567, Order 2024-117", NumberContext::identifier},
      {"Nr. 2024", NumberContext::identifier},
      {"Tel.-Nr. 030", NumberContext::phone},
      {"SSN 078-05-1121", NumberContext::ssn},
      {"ТЕЛ. 8 495", NumberContext::phone},
      // Naming words begun by capitals outside ASCII, by characters that
      // lower-case to ASCII letters and by characters without case.
      {"ΤΗΛ. 210 1234567", NumberContext::phone},
      {"İnvoice 2024-117", NumberContext::identifier},
      {"\u212Aonto 12345678", NumberContext::identifier},
      {"ΑΡΙΘΜΟΣ 12345678", NumberContext::identifier},
      {"電話 03 1234 5678", NumberContext::phone},
      {"携帯：090 1234 5678", NumberContext::phone},
      {"東京 03 1234 5678", NumberContext::none},
      {"전화 02 123 4567", NumberContext::phone},
      {"서울 02 123 4567", NumberContext::none},
      {"hotel 030", NumberContext::none},  // "tel" inside a word names nothing
      {"pos 030", NumberContext::none},    // "po" must stand whole
      {"Tel\n030 1234567", NumberContext::none},
      {"Tel " + std::string(60, ' ') + "030", NumberContext::none},
      {"Tel " + std::string(40, ' ') + "030", NumberContext::phone},
  };
  for (const auto& c : cases) {
    // Each text ends with the number asked about.
    const size_t at = c.text.rfind(' ') + 1;
    EXPECT_EQ(fenx::number_context(c.text, at), c.context) << c.text;
    fenx::NumberContextReader reader(c.text);
    EXPECT_EQ(reader.at(at), c.context) << c.text;
  }
}

}  // namespace
