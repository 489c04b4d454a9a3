#include "stage_a/personal_data_checks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "found_entity.h"
#include "stage_a/personal_data.h"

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

}  // namespace
