// Personal data as `fenx classify` reports it: ordinary numbers of logs,
// invoices and parcels add no entity and no "pii_present" label, while a
// phone number after a phone word, a card and an IBAN in groups of four are
// reported, masked, with their spans, as literal text, as a file and in the
// resident mode.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.h"
#include "temp_dir.h"

namespace {

using nlohmann::json;

constexpr const char* kLookalikes =
    "ts=2026-06-11 14:23:01 Invoice INV-2024-000123 shipped with UPS 1Z999AA10123456784\n"
    "Rechnung Nr. 2024-0815 vom 11.06.2026, EAN 4006381333931, IMEI 490154203237518\n"
    "created 1718035200, updated_at 1718035200126, ISBN 0-306-40615-2";

constexpr const char* kPersonalData =
    "Телефон: +7 495 123-45-67, IBAN DE89 3704 0044 0532 0130 00, Karte 4111 1111 1111 1111";

struct Expected {
  std::string type;
  size_t start;
  size_t end;
  std::string masked;
};

// Byte offsets: "Телефон" takes fourteen bytes.
const std::vector<Expected> kPersonalDataEntities = {
    {"PHONE", 16, 32, "•••••••••67"},
    {"IBAN", 39, 66, "DE••••0 00"},
    {"CREDIT_CARD", 74, 93, "•••• •••• •••• 1111"},
};

class PersonalDataE2e : public ::testing::Test {
 protected:
  testsupport::ProgramResult fenx(std::vector<std::string> args, std::string input = "") {
    testsupport::ProgramRun run;
    run.executable = FENX_EXE;
    run.args = std::move(args);
    run.stdin_text = std::move(input);
    run.env["VANDU_FENX_HOME"] = home.path().string();
    return testsupport::run_program(run);
  }

  // The records printed, one compact JSON object a line.
  static std::vector<json> records(const testsupport::ProgramResult& r) {
    std::vector<json> out;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
      if (!line.empty()) out.push_back(json::parse(line));
    return out;
  }

  static void expect_personal_data(const json& record) {
    ASSERT_EQ(record["entities"].size(), kPersonalDataEntities.size()) << record["entities"].dump();
    for (size_t i = 0; i < kPersonalDataEntities.size(); ++i) {
      const json& e = record["entities"][i];
      const Expected& x = kPersonalDataEntities[i];
      EXPECT_EQ(e["type"], x.type);
      EXPECT_EQ(e["span"], json::array({x.start, x.end})) << x.type;
      EXPECT_EQ(e["value_masked"], x.masked) << x.type;
    }
    EXPECT_EQ(record["labels"], json::array({"pii_present"}));
  }

  static void expect_quiet(const json& record) {
    EXPECT_EQ(record["entities"], json::array()) << record["entities"].dump();
    EXPECT_EQ(record["labels"], json::array());
  }

  testsupport::TempDir home;
  testsupport::TempDir files;
};

TEST_F(PersonalDataE2e, LiteralTexts) {
  auto quiet = fenx({"classify", "--no-ml", "--compact", std::string("--text=") + kLookalikes});
  ASSERT_EQ(quiet.status, 0) << quiet.err;
  ASSERT_EQ(records(quiet).size(), 1u);
  expect_quiet(records(quiet)[0]);

  auto found = fenx({"classify", "--no-ml", "--compact", std::string("--text=") + kPersonalData});
  ASSERT_EQ(found.status, 0) << found.err;
  ASSERT_EQ(records(found).size(), 1u);
  expect_personal_data(records(found)[0]);
}

TEST_F(PersonalDataE2e, TextFiles) {
  const std::string quiet_path = files.write("numbers.txt", kLookalikes).string();
  const std::string found_path = files.write("contact.txt", kPersonalData).string();
  auto r = fenx({"classify", "--no-ml", "--compact", quiet_path, found_path});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<json> printed = records(r);
  ASSERT_EQ(printed.size(), 2u);
  expect_quiet(printed[0]);
  expect_personal_data(printed[1]);
}

TEST_F(PersonalDataE2e, ResidentMode) {
  const std::string requests = json{{"kind", "string"}, {"text", kLookalikes}}.dump() + "\n" +
                               json{{"kind", "string"}, {"text", kPersonalData}}.dump() + "\n";
  auto r = fenx({"classify", "--no-ml", "--serve"}, requests);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<json> printed = records(r);
  ASSERT_EQ(printed.size(), 2u);
  expect_quiet(printed[0]);
  expect_personal_data(printed[1]);
}

}  // namespace
