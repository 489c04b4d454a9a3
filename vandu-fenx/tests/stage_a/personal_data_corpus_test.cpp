// The labelled personal-data corpora (tests/data/pii_corpus; the second and
// the third, from make_second_corpus.py and make_third_corpus.py, were each
// written apart from those before them): phone numbers
// in many national formats and in E.164, card numbers, IBANs of many
// countries, social security numbers, e-mail and IP addresses that must be
// found with their exact spans and types, and look-alikes from logs,
// invoices, code, listings, versions, object identifiers, parcel tracking,
// lottery draws, coordinates, hashes and identifiers that must stay quiet.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "corpus_fields.h"
#include "stage_a/personal_data.h"

namespace {

// At least this share of the true values must be found with their type and
// span, and at most this share of the look-alikes may yield any entity.
constexpr double kMinFoundShare = 0.97;
constexpr double kMaxFlaggedLookalikeShare = 0.01;
constexpr size_t kMinCountries = 10;

struct Labelled {
  std::string type;
  std::string format;
  std::string text;
  size_t start = 0;
  size_t end = 0;
};

std::vector<std::vector<std::string>> rows_of(const std::string& name) {
  std::ifstream in(std::string(FENX_TEST_DATA_DIR) + "/pii_corpus/" + name);
  std::vector<std::vector<std::string>> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
      size_t tab = line.find('\t', start);
      fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    rows.push_back(std::move(fields));
  }
  return rows;
}

// One corpus: its files' prefix, and how many true values, look-alikes and
// numbers written in E.164 it holds at least.
struct CorpusFiles {
  std::string prefix;
  size_t min_true = 0;
  size_t min_lookalikes = 0;
  size_t min_e164 = 0;
};

std::vector<Labelled> true_values(const CorpusFiles& files) {
  std::vector<Labelled> values;
  for (const auto& fields : rows_of(files.prefix + "true.tsv")) {
    std::string raw = fenx_test::unescape_field(fields[2]);
    size_t open = raw.find("[[");
    size_t close = raw.find("]]");
    Labelled v{fields[0], fields[1], "", 0, 0};
    v.text = raw.substr(0, open) + raw.substr(open + 2, close - open - 2) + raw.substr(close + 2);
    v.start = open;
    v.end = close - 2;
    values.push_back(std::move(v));
  }
  return values;
}

std::vector<std::pair<std::string, std::string>> lookalikes(const CorpusFiles& files) {
  std::vector<std::pair<std::string, std::string>> items;
  for (const auto& fields : rows_of(files.prefix + "lookalikes.tsv"))
    items.emplace_back(fields[0], fenx_test::unescape_field(fields[1]));
  return items;
}

class PersonalDataCorpus : public ::testing::TestWithParam<CorpusFiles> {};

TEST_P(PersonalDataCorpus, CorpusHasWhatItClaims) {
  std::set<std::string> phone_formats;
  std::set<std::string> types;
  size_t e164 = 0;
  for (const Labelled& v : true_values(GetParam())) {
    types.insert(v.type);
    if (v.type != "PHONE") continue;
    phone_formats.insert(v.format);
    e164 += v.format == "E164" || v.text[v.start] == '+';
  }
  EXPECT_GE(true_values(GetParam()).size(), GetParam().min_true);
  EXPECT_GE(phone_formats.size(), kMinCountries);
  EXPECT_GE(e164, GetParam().min_e164);
  EXPECT_EQ(types, (std::set<std::string>{"CREDIT_CARD", "EMAIL", "IBAN", "IP_ADDRESS", "PHONE", "US_SSN"}));
  EXPECT_GE(lookalikes(GetParam()).size(), GetParam().min_lookalikes);
}

TEST_P(PersonalDataCorpus, TrueValuesAreFoundWithTheirTypesAndSpans) {
  std::map<std::string, size_t> total;
  std::map<std::string, size_t> found;
  size_t all = 0;
  size_t hits = 0;
  for (const Labelled& v : true_values(GetParam())) {
    ++total[v.type];
    bool hit = false;
    // A card's match may take the blank after its last digit along.
    for (const fenx::Entity& e : fenx::detect_pii(v.text))
      hit = hit || (e.type == v.type && e.start == v.start &&
                    (e.end == v.end || (e.end == v.end + 1 && v.text[v.end] == ' ')));
    found[v.type] += hit;
    ++all;
    hits += hit;
    if (!hit) std::printf("missed %s %s: %s\n", v.type.c_str(), v.format.c_str(), v.text.c_str());
  }
  for (const auto& [type, count] : total)
    std::printf("%-12s found %zu/%zu\n", type.c_str(), found[type], count);
  EXPECT_GE(static_cast<double>(hits), kMinFoundShare * static_cast<double>(all));
}

TEST_P(PersonalDataCorpus, LookalikesYieldAlmostNoEntities) {
  size_t items = 0;
  size_t flagged = 0;
  std::map<std::string, size_t> by_type;
  for (const auto& [source, text] : lookalikes(GetParam())) {
    ++items;
    bool any = false;
    for (const fenx::Entity& e : fenx::detect_pii(text)) {
      any = true;
      ++by_type[e.type];
      std::printf("false %s %s in [%s] %s\n", e.type.c_str(), e.value_masked.c_str(), source.c_str(),
                  text.c_str());
    }
    flagged += any;
  }
  std::printf("look-alikes with an entity: %zu of %zu (%.1f%%)\n", flagged, items,
              100.0 * static_cast<double>(flagged) / static_cast<double>(items));
  for (const auto& [type, count] : by_type) std::printf("  %s %zu\n", type.c_str(), count);
  EXPECT_LE(static_cast<double>(flagged), kMaxFlaggedLookalikeShare * static_cast<double>(items));
}

INSTANTIATE_TEST_SUITE_P(Corpora, PersonalDataCorpus,
                         ::testing::Values(CorpusFiles{"", 200, 600, 3}, CorpusFiles{"second_", 200, 150, 20},
                                           CorpusFiles{"third_", 140, 55, 40}),
                         [](const ::testing::TestParamInfo<CorpusFiles>& param) {
                           return param.param.prefix.empty()
                                      ? std::string("first")
                                      : param.param.prefix.substr(0, param.param.prefix.size() - 1);
                         });

}  // namespace
