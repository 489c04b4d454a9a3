// The labelled leak corpus (tests/data/leak_corpus) run through `fenx
// classify` as people and the desktop application run it: literal texts,
// .txt, .html and .docx files, and the resident mode. Every secret must be
// reported, and no part of any secret value may stay readable anywhere in
// the record; the look-alikes (placeholders, environment look-ups,
// documented example keys) must report nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../fixtures/document_fixtures.h"
#include "corpus_fields.h"
#include "json/json_reader.h"
#include "json/json_writer.h"
#include "run_program.h"
#include "temp_dir.h"

namespace {

using testsupport::ProgramResult;
using testsupport::ProgramRun;
using testsupport::TempDir;

// A record leaks a secret when it holds this many consecutive characters of
// the secret's private part that the item's other text does not hold.
constexpr size_t kLeakWindow = 4;

struct Secret {
  std::string value;
  size_t public_chars = 0;  // the published prefix a mask may show
  size_t start = 0;         // in the item's text
};

struct Item {
  std::string kind;
  std::string context;
  std::string text;
  std::vector<Secret> secrets;
  std::string others;  // the text with every secret value taken out
};

// "[[public|private]]" marks a secret; outside markers a "|" only splits a
// literal so that no whole credential shape sits in the corpus file.
Item parse_item(const std::string& kind, const std::string& context, const std::string& raw) {
  Item item{kind, context, "", {}, ""};
  size_t i = 0;
  while (i < raw.size()) {
    size_t open = raw.find("[[", i);
    std::string plain = raw.substr(i, open == std::string::npos ? std::string::npos : open - i);
    std::erase(plain, '|');
    item.text += plain;
    item.others += plain;
    if (open == std::string::npos) break;
    size_t close = raw.find("]]", open);
    std::string marked = raw.substr(open + 2, close - open - 2);
    size_t bar = marked.find('|');
    Secret secret{marked.substr(0, bar) + marked.substr(bar + 1), bar, item.text.size()};
    item.text += secret.value;
    item.others += '\x01';
    item.secrets.push_back(std::move(secret));
    i = close + 2;
  }
  return item;
}

std::vector<Item> load(const std::string& name) {
  std::ifstream in(std::string(FENX_TEST_DATA_DIR) + "/leak_corpus/" + name);
  std::vector<Item> items;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    size_t tab1 = line.find('\t');
    size_t tab2 = line.find('\t', tab1 + 1);
    items.push_back(parse_item(line.substr(0, tab1), line.substr(tab1 + 1, tab2 - tab1 - 1),
                               fenx_test::unescape_field(line.substr(tab2 + 1))));
  }
  return items;
}

const std::vector<Item>& secrets_corpus() {
  static const std::vector<Item> items = load("secrets.tsv");
  return items;
}
const std::vector<Item>& lookalike_corpus() {
  static const std::vector<Item> items = load("lookalikes.tsv");
  return items;
}

// Members whose values come from the program's own vocabulary (category and
// detector names, tags, stages), not from the item's text.
const std::set<std::string> kVocabularyMembers = {"item_id", "schema_version", "source_kind", "mime",
                                                  "primary", "labels",         "vandu_tags",  "stage",
                                                  "signal",  "type",           "created_at"};
// A mask names its detector in brackets; the name is no part of the secret.
constexpr std::string_view kMaskEnd = "\u2022\u2022\u2022\u2022 [";

std::string without_detector_names(std::string text) {
  for (size_t at = text.find(kMaskEnd); at != std::string::npos; at = text.find(kMaskEnd, at)) {
    size_t close = text.find(']', at);
    if (close == std::string::npos) break;
    text.erase(at + kMaskEnd.size(), close - at - kMaskEnd.size());
    at += kMaskEnd.size();
  }
  return text;
}

// Every string of the record that carries text of the item, decoded.
void collect_strings(const fenx::JsonValue& value, std::string& out) {
  if (value.is_string()) {
    out += without_detector_names(value.as_string());
    out += '\x02';
  } else if (value.is_array()) {
    for (const auto& v : value.as_array()) collect_strings(v, out);
  } else if (value.is_object()) {
    for (const auto& [key, v] : value.as_object()) {
      if (!kVocabularyMembers.contains(key)) collect_strings(v, out);
    }
  }
}

struct SecretEntity {
  uint64_t start = 0;
  uint64_t end = 0;
};

struct Record {
  std::string strings;  // every key and string of the record, decoded
  std::vector<SecretEntity> secrets;
};

Record parse_record(const std::string& line) {
  fenx::JsonValue value;
  auto status = fenx::read_json_text(line, value);
  EXPECT_TRUE(status) << line;
  Record record;
  collect_strings(value, record.strings);
  if (const fenx::JsonValue* entities = value.find("entities"); entities && entities->is_array()) {
    for (const auto& e : entities->as_array()) {
      const fenx::JsonValue* type = e.find("type");
      const fenx::JsonValue* span = e.find("span");
      if (!type || type->as_string() != "SECRET" || !span) continue;
      record.secrets.push_back({static_cast<uint64_t>(span->as_array()[0].as_double()),
                                static_cast<uint64_t>(span->as_array()[1].as_double())});
    }
  }
  return record;
}

std::vector<std::string> lines_of(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// The windows of a secret's private part that show up in the record.
std::vector<std::string> leaked_windows(const Item& item, const Record& record) {
  std::vector<std::string> leaks;
  for (const Secret& secret : item.secrets) {
    std::string_view hidden = std::string_view(secret.value).substr(secret.public_chars);
    for (size_t i = 0; i + kLeakWindow <= hidden.size(); ++i) {
      std::string window(hidden.substr(i, kLeakWindow));
      // Windows of punctuation alone (the dashes of a PEM END line) carry no
      // secret.
      if (std::none_of(window.begin(), window.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
        continue;
      if (window.find('\n') != std::string::npos) continue;
      if (record.strings.find(window) != std::string::npos && item.others.find(window) == std::string::npos)
        leaks.push_back(window);
    }
  }
  return leaks;
}

// Every secret lies inside a SECRET entity (offsets into the item's text).
size_t covered_secrets(const Item& item, const Record& record) {
  size_t covered = 0;
  for (const Secret& secret : item.secrets) {
    const uint64_t start = secret.start + secret.public_chars;
    const uint64_t end = secret.start + secret.value.size();
    for (const SecretEntity& e : record.secrets) {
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
  Record record = parse_record(line);
  std::vector<std::string> leaks = leaked_windows(item, record);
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

std::string escape_markup(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else
      out.push_back(c);
  }
  return out;
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    size_t lf = text.find('\n', start);
    lines.push_back(text.substr(start, lf == std::string::npos ? std::string::npos : lf - start));
    if (lf == std::string::npos) return lines;
    start = lf + 1;
  }
}

std::string html_page(const Item& item) {
  std::string page = "<!DOCTYPE html>\n<html><head><title>notes</title></head><body>\n";
  for (const std::string& line : split_lines(item.text)) page += "<p>" + escape_markup(line) + "</p>\n";
  return page + "</body></html>\n";
}

// Word keeps a paragraph's text in runs and starts a new run wherever the
// formatting changes: here every secret is split in two, its second half bold.
std::string docx_file(const Item& item) {
  std::string body = R"(<?xml version="1.0" encoding="UTF-8"?><w:document><w:body>)";
  auto run = [](std::string_view text, bool bold) {
    return std::string("<w:r>") + (bold ? "<w:rPr><w:b/></w:rPr>" : "") + "<w:t xml:space=\"preserve\">" +
           escape_markup(text) + "</w:t></w:r>";
  };
  // Split points: the middle of each secret, in text order.
  std::vector<size_t> cuts;
  for (const Secret& s : item.secrets) cuts.push_back(s.start + s.value.size() / 2);
  size_t line_start = 0;
  for (const std::string& line : split_lines(item.text)) {
    body += "<w:p>";
    size_t from = 0;
    bool bold = false;
    for (size_t cut : cuts) {
      if (cut < line_start + from || cut >= line_start + line.size()) continue;
      body += run(std::string_view(line).substr(from, cut - line_start - from), bold);
      from = cut - line_start;
      bold = !bold;
    }
    body += run(std::string_view(line).substr(from), bold) + "</w:p>";
    line_start += line.size() + 1;
  }
  body += "</w:body></w:document>";
  return fixtures::build_zip(
      {fixtures::stored("[Content_Types].xml", "<Types/>"), fixtures::stored("word/document.xml", body)});
}

class LeakCorpusE2e : public ::testing::Test {
 protected:
  ProgramResult fenx(std::vector<std::string> args, std::string input = "") {
    ProgramRun run;
    run.executable = FENX_EXE;
    run.args = std::move(args);
    run.stdin_text = std::move(input);
    run.env["VANDU_FENX_HOME"] = home.path().string();
    return testsupport::run_program(run);
  }

  // The items written as files of one extension, in corpus order.
  std::vector<std::string> write_files(const std::string& extension) {
    std::vector<std::string> paths;
    size_t n = 0;
    for (const Item* item : all_items()) {
      std::string name = "item" + std::to_string(n++) + "." + extension;
      std::string content = extension == "html"   ? html_page(*item)
                            : extension == "docx" ? docx_file(*item)
                                                  : item->text + "\n";
      paths.push_back(files.write(name, content).string());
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
    std::vector<std::string> lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), all_items().size()) << extension;
    Tally tally;
    for (size_t i = 0; i < lines.size(); ++i) check(*all_items()[i], lines[i], false, extension, tally);
    print_tally(extension, tally);
  }
}

TEST_F(LeakCorpusE2e, ResidentMode) {
  std::string requests;
  for (const Item* item : all_items()) {
    std::string line = "{\"text\":";
    fenx::append_json_string(line, item->text);
    requests += line + "}\n";
  }
  std::vector<std::string> docx = write_files("docx");
  for (const std::string& path : docx) {
    std::string line = "{\"path\":";
    fenx::append_json_string(line, path);
    requests += line + "}\n";
  }
  auto r = fenx({"classify", "--no-ml", "--serve"}, requests);
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> lines = lines_of(r.out);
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
