// The labelled leak corpus (tests/data/leak_corpus) run through `fenx
// classify` as people and the desktop application run it: literal texts,
// .txt, .html and .docx files, and the resident mode. Every secret must be
// reported, and no part of any secret value may stay readable anywhere in
// the record; the look-alikes (placeholders, environment look-ups,
// documented example keys) must report nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "json/json_writer.h"
#include "run_program.h"
#include "secret_records.h"
#include "temp_dir.h"

namespace {

using testsupport::ProgramResult;
using testsupport::TempDir;

using secret_records::Item;
using secret_records::Record;

// A record leaks a secret when it holds this many consecutive characters of
// the secret's private part that the item's other text does not hold.
constexpr secret_records::LeakRule kLeakRule{4, false};

std::vector<Item> load(const std::string& name) {
  return secret_records::load_items(std::string(FENX_TEST_DATA_DIR) + "/leak_corpus/" + name, true);
}

const std::vector<Item>& secrets_corpus() {
  static const std::vector<Item> items = load("secrets.tsv");
  return items;
}
const std::vector<Item>& lookalike_corpus() {
  static const std::vector<Item> items = load("lookalikes.tsv");
  return items;
}

// Every secret lies inside a SECRET entity (offsets into the item's text).
size_t covered_secrets(const Item& item, const Record& record) {
  size_t covered = 0;
  for (const secret_records::Secret& secret : item.secrets) {
    const uint64_t start = secret.start + secret.public_chars;
    const uint64_t end = secret.start + secret.value.size();
    for (const secret_records::SecretEntity& e : record.secrets) {
      if (e.start <= start && e.end >= end) {
        ++covered;
        break;
      }
    }
  }
  return covered;
}

struct Tally {
  size_t secrets = 0;
  size_t reported = 0;
  size_t leaking_records = 0;
  size_t lookalikes = 0;
  size_t false_reports = 0;
};

// Checks one record of a corpus item; `offsets` when the entities' spans
// refer to the item's own text (not to a text extracted from a file).
void check(const Item& item, const std::string& line, bool offsets, const std::string& road, Tally& tally) {
  Record record = secret_records::parse_record(line);
  std::vector<std::string> leaks = secret_records::leaked_windows(item, record, kLeakRule);
  EXPECT_TRUE(leaks.empty()) << road << " " << item.kind << "/" << item.context << " leaks \""
                             << leaks.front() << "\" in " << line;
  tally.leaking_records += leaks.empty() ? 0 : 1;
  if (item.secrets.empty()) {
    ++tally.lookalikes;
    tally.false_reports += record.secrets.size();
    EXPECT_TRUE(record.secrets.empty())
        << road << " look-alike " << item.kind << "/" << item.context << ": " << line;
    return;
  }
  tally.secrets += item.secrets.size();
  size_t reported =
      offsets ? covered_secrets(item, record) : std::min(record.secrets.size(), item.secrets.size());
  tally.reported += reported;
  EXPECT_EQ(reported, item.secrets.size()) << road << " " << item.kind << "/" << item.context << ": " << line;
}

void print_tally(const std::string& road, const Tally& t) {
  std::printf("%s: secrets reported %zu/%zu, records leaking %zu, look-alikes reported %zu/%zu\n",
              road.c_str(), t.reported, t.secrets, t.leaking_records, t.false_reports, t.lookalikes);
}

std::vector<const Item*> all_items() {
  std::vector<const Item*> items;
  for (const Item& item : secrets_corpus()) items.push_back(&item);
  for (const Item& item : lookalike_corpus()) items.push_back(&item);
  return items;
}

class LeakCorpusE2e : public ::testing::Test {
 protected:
  ProgramResult fenx(std::vector<std::string> args, std::string input = "") {
    return secret_records::run_fenx(std::move(args), home.path().string(), std::move(input));
  }

  // The items written as files of one extension, in corpus order.
  std::vector<std::string> write_files(const std::string& extension) {
    std::vector<std::string> paths;
    size_t n = 0;
    for (const Item* item : all_items()) {
      std::string name = "item" + std::to_string(n++) + "." + extension;
      paths.push_back(files.write(name, secret_records::file_content(*item, extension)).string());
    }
    return paths;
  }

  TempDir home;
  TempDir files;
};

TEST_F(LeakCorpusE2e, CorpusHasEverySecretKindInSixContexts) {
  std::map<std::string, std::set<std::string>> contexts;
  for (const Item& item : secrets_corpus()) {
    ASSERT_FALSE(item.secrets.empty()) << item.kind << "/" << item.context;
    contexts[item.kind].insert(item.context);
  }
  EXPECT_GE(contexts.size(), 13u);
  for (const auto& [kind, seen] : contexts) EXPECT_GE(seen.size(), 6u) << kind;
  EXPECT_GE(lookalike_corpus().size(), 30u);
}

TEST_F(LeakCorpusE2e, LiteralTexts) {
  Tally tally;
  for (const Item* item : all_items()) {
    // "--text=" keeps a text that starts with "-" a value.
    auto r = fenx({"classify", "--no-ml", "--compact", "--text=" + item->text});
    ASSERT_EQ(r.status, 0) << r.err;
    check(*item, r.out, true, "text", tally);
  }
  print_tally("text", tally);
}

TEST_F(LeakCorpusE2e, Files) {
  for (const std::string extension : {"txt", "html", "docx"}) {
    std::vector<std::string> args = {"classify", "--no-ml", "--compact"};
    for (const std::string& path : write_files(extension)) args.push_back(path);
    auto r = fenx(args);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines = secret_records::lines_of(r.out);
    ASSERT_EQ(lines.size(), all_items().size()) << extension;
    Tally tally;
    for (size_t i = 0; i < lines.size(); ++i) check(*all_items()[i], lines[i], false, extension, tally);
    print_tally(extension, tally);
  }
}

TEST_F(LeakCorpusE2e, ResidentMode) {
  std::string requests = secret_records::text_requests(all_items());
  std::vector<std::string> docx = write_files("docx");
  for (const std::string& path : docx) {
    std::string line = "{\"path\":";
    fenx::append_json_string(line, path);
    requests += line + "}\n";
  }
  auto r = fenx({"classify", "--no-ml", "--serve"}, requests);
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> lines = secret_records::lines_of(r.out);
  const size_t n = all_items().size();
  ASSERT_EQ(lines.size(), 2 * n);
  Tally texts;
  Tally files;
  for (size_t i = 0; i < n; ++i) check(*all_items()[i], lines[i], true, "resident text", texts);
  for (size_t i = 0; i < n; ++i) check(*all_items()[i], lines[n + i], false, "resident docx", files);
  print_tally("resident text", texts);
  print_tally("resident docx", files);
}

}  // namespace
