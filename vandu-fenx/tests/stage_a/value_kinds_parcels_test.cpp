#include "stage_a/value_kinds_parcels.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "stage_a/rule_hits.h"

namespace {

// A UPU S10 number from its service letters, eight serial digits and
// country, with the check digit the standard computes.
std::string s10(const std::string& service, const std::string& serial, const std::string& country) {
  constexpr std::array<int, 8> kWeights = {8, 6, 4, 2, 3, 5, 9, 7};
  int sum = 0;
  for (size_t i = 0; i < 8; ++i) sum += (serial[i] - '0') * kWeights[i];
  int check = 11 - sum % 11;
  check = check == 10 ? 0 : check == 11 ? 5 : check;
  return service + serial + std::to_string(check) + country;
}

bool postal(const std::string& text) { return fenx::find_parcel_numbers(text).postal_item; }
bool grouped_ups(const std::string& text) { return fenx::find_parcel_numbers(text).grouped_ups; }
bool named(const std::string& text) { return fenx::find_parcel_numbers(text).named; }
bool carrier(const std::string& text) { return fenx::find_parcel_numbers(text).carrier; }

std::string with_wrong_check(std::string number) {
  number[10] = number[10] == '9' ? '0' : static_cast<char>(number[10] + 1);
  return number;
}

TEST(PostalItemNumber, CheckDigitAndWordBounds) {
  // Every check-digit case of the standard: 0 (from 10), 5 (from 11) and
  // the others.
  for (const char* serial : {"12345678", "47312482", "00000000", "99999999", "24681357", "11223344"}) {
    for (const char* service : {"RR", "EE", "CP", "LX", "RB"}) {
      const std::string number = s10(service, serial, "DE");
      EXPECT_TRUE(postal(number)) << number;
      EXPECT_TRUE(postal("Ihre Sendung " + number + " ist da.")) << number;
      EXPECT_TRUE(postal(number.substr(0, 2) + " " + number.substr(2, 4) + " " + number.substr(6, 5) + " " +
                         number.substr(11)))
          << number;
      EXPECT_FALSE(postal(with_wrong_check(number))) << number;
      EXPECT_FALSE(postal("X" + number)) << number;
      EXPECT_FALSE(postal(number + "7")) << number;
      EXPECT_FALSE(postal("rr" + number.substr(2))) << number;
    }
  }
}

TEST(GroupedUpsNumber, Table) {
  EXPECT_TRUE(grouped_ups("1Z 999 AA1 01 2345 6784"));
  EXPECT_TRUE(grouped_ups("UPS: 1Z 4E1 W97 2660 0230 15, arriving Monday"));
  // The service code and package number, the last ten, are digits.
  EXPECT_FALSE(grouped_ups("1Z 4E1 W97 2660 0230 1X"));
  EXPECT_FALSE(grouped_ups("1Z999AA10123456784"));  // the pattern's own form
  EXPECT_FALSE(grouped_ups("1Z 999 AA1 01 2345"));  // too short
  EXPECT_FALSE(grouped_ups("X1Z 999 AA1 01 2345 6784"));
}

TEST(ParcelNumberNamed, Table) {
  struct Case {
    const char* text;
    bool named;
  };
  const Case cases[] = {
      {"Ihre Sendungsnummer lautet 00340434161094042557.", true},
      {"Sendungsnummer: JJD000390007760297382", true},
      {"Numéro de suivi : 6A19245278491", true},
      {"Número de seguimiento: RI778899005ES", true},
      {"Track & Trace code: 3SABCD1234567", true},
      {"お問い合わせ番号: 1234-5678-9012", true},
      {"운송장번호: 612345678901", true},
      {"顺丰运单号：SF1234567890123", true},
      {"Трек-номер: RA647382915RU", true},
      {"Numer przesyłki: 00259007738105432108", true},
      {"DHL Express Waybill: 1234567890", true},
      {"Canada Post tracking number: 7023210039414604", true},
      // The word without a parcel's number after it.
      {"Sendungsverfolgung zeigt nichts an.", false},
      {"Paketnummer weiß ich nicht, ruf mich an: 0171 2345678", false},
      {"the tracking page says 2024-01-17 between 10:00 and 14:00", false},
      {"Time tracking: 1,234 hours logged in 2023", false},
      {"tracking 12345", false},
      {"Kundennummer: 4711081542", false},
      // The item itself named before its number, in several languages.
      {"FedEx: Your shipment 131373537990 is on its way.", true},
      {"DHL Express: Ihre Sendung 3318810025 wird heute zugestellt.", true},
      {"Votre colis 6A12345678901 est en cours d'acheminement.", true},
      {"DPD: Ihr Paket 01234567890123 kommt heute.", true},
      {"Evri: Your parcel H01HYA0012345678 from ASOS will be delivered tomorrow.", true},
      {"Su paquete 1234567890123 está en reparto.", true},
      {"Ваша посылка 80085412345678 прибыла.", true},
      {"您的包裹 SF1234567890123 已发出", true},
      // A word between them that makes the number another thing's.
      {"Your package from order 123-4567890-1234567 ships soon", false},
      {"Paket zur Bestellung 3021234567 wird vorbereitet", false},
      {"Votre colis de la commande 4000123456 est prêt", false},
      {"Sendung an Kundennummer 1004587212", false},
      {"package version 20240115123", false},
      {"The package weighs 2.5 kg and costs 1234567890 cents", false},
  };
  for (const Case& c : cases) EXPECT_EQ(named(c.text), c.named) << c.text;
  // Notices are short: the same words deep in a long document are not read.
  EXPECT_FALSE(named(std::string(2100, 'x') + " Sendungsnummer: 00340434161094042557"));
}

// Numbers that a carrier's prefix marks, and a USPS number behind the
// routing part of its label's barcode.
TEST(CarrierNumber, PrefixesLengthsAndWordBounds) {
  struct Case {
    const char* text;
    bool carrier;
  };
  const Case cases[] = {
      {"TBA303912345000", true},
      {"Your package TBA312345678901 was delivered.", true},
      {"JJD000390007827312345", true},
      {"JJD0003900078273123456", true},
      {"GM2951173225174494", true},
      {"420902109400111899223197428490", true},
      {"4209410512349400111899223197428490", true},
      {"TBA12345", false},
      {"TBA3039123450001", false},
      {"XTBA303912345000", false},
      {"JJD0003900078", false},
      {"GM123", false},
      {"420902109400111899223197428", false},
      {"420902108400111899223197428490", false},
  };
  for (const Case& c : cases) EXPECT_EQ(carrier(c.text), c.carrier) << c.text;
}

TEST(ParcelNumber, Votes) {
  struct Case {
    std::string text;
    const char* note;
    float score;
  };
  const Case cases[] = {
      {"1Z 999 AA1 01 2345 6784", "rule:ups_tracking", 0.97f},
      {s10("RR", "12345678", "DE"), "rule:postal_item_tracking", 0.95f},
      {"Votre colis " + s10("CP", "11223344", "FR") + " a été remis.", "rule:postal_item_tracking", 0.95f},
      {"Ihre Sendungsnummer lautet 00340434161094042557.", "rule:tracking_context", 0.9f},
      {"TBA303912345000", "rule:carrier_tracking", 0.95f},
  };
  for (const Case& c : cases) {
    const std::vector<fenx::Signal> votes = fenx::rule_hits(c.text, 0.5f);
    ASSERT_FALSE(votes.empty()) << c.text;
    EXPECT_EQ(votes[0].category, "tracking_number") << c.text;
    EXPECT_EQ(votes[0].note, c.note) << c.text;
    EXPECT_EQ(votes[0].score, c.score) << c.text;
  }
}

}  // namespace
