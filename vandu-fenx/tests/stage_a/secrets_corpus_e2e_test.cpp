// The generated secret corpus (tests/data/secrets_corpus/make_corpus.py:
// credentials of many providers in many syntaxes, and look-alikes) run
// through `fenx classify` as people and the desktop application run it:
// literal texts, the resident mode, and .txt, .docx, .html and .pdf files,
// the PDFs made by a real PDF toolchain. No record may hold a secret, nor
// any run of kLeakWindow of its characters beyond its published prefix;
// nearly every secret is reported and nearly no look-alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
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

constexpr size_t kLeakWindow = 8;
constexpr double kMinReportedShare = 0.97;
constexpr double kMaxFalseShare = 0.01;
constexpr size_t kMinSecrets = 400;
constexpr size_t kMinProviders = 60;
constexpr size_t kMinSyntaxes = 20;
constexpr size_t kMinLookalikes = 300;
constexpr const char* kPython = "/usr/bin/python3";

struct Secret {
  std::string value;
  size_t public_chars = 0;
  size_t start = 0;
};

struct Item {
  std::string provider;
  std::string syntax;
  std::string text;
  std::vector<Secret> secrets;
  std::string others;
};

Item parse_item(const std::string& provider, const std::string& syntax, const std::string& raw) {
  Item item{provider, syntax, "", {}, ""};
  size_t i = 0;
  while (i < raw.size()) {
    size_t open = raw.find("[[", i);
    std::string plain = raw.substr(i, open == std::string::npos ? std::string::npos : open - i);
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

std::vector<Item> load(const std::string& path) {
  std::ifstream in(path);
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

ProgramResult run(std::vector<std::string> args, const std::string& exe, std::string input = "",
                  const std::string& home = "") {
  ProgramRun r;
  r.executable = exe;
  r.args = std::move(args);
  r.stdin_text = std::move(input);
  if (!home.empty()) r.env["VANDU_FENX_HOME"] = home;
  return testsupport::run_program(r);
}

// The corpus, made once per test program in a folder of its own.
struct Corpus {
  TempDir dir;
  std::vector<Item> secrets;
  std::vector<Item> lookalikes;
  std::vector<const Item*> all;
};

const Corpus& corpus() {
  static const Corpus* made = [] {
    auto* c = new Corpus;
    auto r = run({std::string(FENX_TEST_DATA_DIR) + "/secrets_corpus/make_corpus.py", c->dir.path().string()},
                 kPython);
    EXPECT_EQ(r.status, 0) << r.err;
    c->secrets = load((c->dir.path() / "secrets.tsv").string());
    c->lookalikes = load((c->dir.path() / "lookalikes.tsv").string());
    for (const Item& item : c->secrets) c->all.push_back(&item);
    for (const Item& item : c->lookalikes) c->all.push_back(&item);
    return c;
  }();
  return *made;
}

// Members whose values come from the program's own vocabulary.
const std::set<std::string> kVocabularyMembers = {"item_id", "schema_version", "source_kind", "mime",
                                                  "primary", "labels",         "vandu_tags",  "stage",
                                                  "signal",  "type",           "created_at"};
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

struct Record {
  std::string strings;  // every string of the record, line breaks removed
  std::vector<std::pair<uint64_t, uint64_t>> secrets;
};

Record parse_record(const std::string& line) {
  fenx::JsonValue value;
  EXPECT_TRUE(fenx::read_json_text(line, value)) << line;
  Record record;
  collect_strings(value, record.strings);
  std::erase(record.strings, '\n');
  std::erase(record.strings, '\r');
  if (const fenx::JsonValue* entities = value.find("entities"); entities && entities->is_array()) {
    for (const auto& e : entities->as_array()) {
      const fenx::JsonValue* type = e.find("type");
      const fenx::JsonValue* span = e.find("span");
      if (!type || type->as_string() != "SECRET" || !span) continue;
      record.secrets.emplace_back(static_cast<uint64_t>(span->as_array()[0].as_double()),
                                  static_cast<uint64_t>(span->as_array()[1].as_double()));
    }
  }
  return record;
}

// The windows of a secret's private part (its line breaks taken out, as a
// reader joins a wrapped token) that the record holds and the item's other
// text does not.
std::vector<std::string> leaked_windows(const Item& item, const Record& record) {
  std::string others = item.others;
  std::erase(others, '\n');
  std::vector<std::string> leaks;
  for (const Secret& secret : item.secrets) {
    std::string hidden = secret.value.substr(secret.public_chars);
    std::erase(hidden, '\n');
    for (size_t i = 0; i + kLeakWindow <= hidden.size(); ++i) {
      std::string window = hidden.substr(i, kLeakWindow);
      if (record.strings.find(window) != std::string::npos && others.find(window) == std::string::npos)
        leaks.push_back(window);
    }
  }
  return leaks;
}

// Whether SECRET entities (offsets into the item's text) cover the secret's
// private part.
bool covered(const Secret& secret, const Record& record) {
  const uint64_t start = secret.start + secret.public_chars;
  const uint64_t end = secret.start + secret.value.size();
  std::vector<bool> seen(end - start, false);
  for (const auto& [s, e] : record.secrets) {
    for (uint64_t k = std::max(s, start); k < std::min(e, end); ++k) seen[k - start] = true;
  }
  return std::all_of(seen.begin(), seen.end(), [](bool b) { return b; });
}

struct Tally {
  size_t secrets = 0;
  size_t reported = 0;
  size_t lookalikes = 0;
  size_t false_reports = 0;
  std::vector<std::string> leaks;
  std::vector<std::string> misses;
  std::vector<std::string> false_items;
};

// `offsets`: the entities' spans refer to the item's own text.
void check(const Item& item, const std::string& line, bool offsets, Tally& tally) {
  Record record = parse_record(line);
  std::vector<std::string> leaks = leaked_windows(item, record);
  if (!leaks.empty()) tally.leaks.push_back(item.provider + "/" + item.syntax + " \"" + leaks.front() + "\"");
  if (item.secrets.empty()) {
    ++tally.lookalikes;
    if (!record.secrets.empty()) {
      ++tally.false_reports;
      tally.false_items.push_back(item.syntax + ": " + item.text.substr(0, 120));
    }
    return;
  }
  for (const Secret& secret : item.secrets) {
    ++tally.secrets;
    const bool reported = offsets ? covered(secret, record) : leaks.empty() && !record.secrets.empty();
    tally.reported += reported ? 1 : 0;
    if (!reported)
      tally.misses.push_back(item.provider + "/" + item.syntax + ": " + item.text.substr(0, 120));
  }
}

void expect_tally(const std::string& road, const Tally& t) {
  std::printf("%s: secrets reported %zu/%zu, records leaking %zu, look-alikes reported %zu/%zu\n",
              road.c_str(), t.reported, t.secrets, t.leaks.size(), t.false_reports, t.lookalikes);
  for (const std::string& leak : t.leaks) ADD_FAILURE() << road << " leaks " << leak;
  EXPECT_GE(static_cast<double>(t.reported), kMinReportedShare * static_cast<double>(t.secrets)) << road;
  EXPECT_LE(static_cast<double>(t.false_reports), kMaxFalseShare * static_cast<double>(t.lookalikes)) << road;
  for (const std::string& miss : t.misses) std::printf("  %s missed %s\n", road.c_str(), miss.c_str());
  for (const std::string& item : t.false_items) std::printf("  %s reported %s\n", road.c_str(), item.c_str());
}

std::vector<std::string> lines_of(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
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

// Word starts a new run wherever the formatting changes: here every secret
// is split in two, its second half bold.
std::string docx_file(const Item& item) {
  std::string body = R"(<?xml version="1.0" encoding="UTF-8"?><w:document><w:body>)";
  auto run_xml = [](std::string_view text, bool bold) {
    return std::string("<w:r>") + (bold ? "<w:rPr><w:b/></w:rPr>" : "") + "<w:t xml:space=\"preserve\">" +
           escape_markup(text) + "</w:t></w:r>";
  };
  std::vector<size_t> cuts;
  for (const Secret& s : item.secrets) cuts.push_back(s.start + s.value.size() / 2);
  size_t line_start = 0;
  for (const std::string& line : split_lines(item.text)) {
    body += "<w:p>";
    size_t from = 0;
    bool bold = false;
    for (size_t cut : cuts) {
      if (cut < line_start + from || cut >= line_start + line.size()) continue;
      // Never inside a character of several bytes.
      size_t at = cut - line_start;
      while (at > from && (static_cast<unsigned char>(line[at]) & 0xC0) == 0x80) --at;
      body += run_xml(std::string_view(line).substr(from, at - from), bold);
      from = at;
      bold = !bold;
    }
    body += run_xml(std::string_view(line).substr(from), bold) + "</w:p>";
    line_start += line.size() + 1;
  }
  body += "</w:body></w:document>";
  return fixtures::build_zip(
      {fixtures::stored("[Content_Types].xml", "<Types/>"), fixtures::stored("word/document.xml", body)});
}

class SecretsCorpusE2e : public ::testing::Test {
 protected:
  ProgramResult fenx(std::vector<std::string> args, std::string input = "") {
    return run(std::move(args), FENX_EXE, std::move(input), home.path().string());
  }

  std::vector<std::string> write_files(const std::string& extension) {
    std::vector<std::string> paths;
    size_t n = 0;
    for (const Item* item : corpus().all) {
      std::string name = "item" + std::to_string(n++);
      std::string content = extension == "html"   ? html_page(*item)
                            : extension == "docx" ? docx_file(*item)
                                                  : item->text + "\n";
      paths.push_back(files.write(name + "." + (extension == "pdf" ? "txt" : extension), content).string());
    }
    if (extension == "pdf") {
      auto r = run({std::string(FENX_TEST_DATA_DIR) + "/secrets_corpus/make_pdfs.py", files.path().string()},
                   kPython);
      EXPECT_EQ(r.status, 0) << r.err;
      for (std::string& path : paths) path = path.substr(0, path.size() - 3) + "pdf";
    }
    return paths;
  }

  void classify_files(const std::string& extension) {
    std::vector<std::string> args = {"classify", "--no-ml", "--compact"};
    for (const std::string& path : write_files(extension)) args.push_back(path);
    auto r = fenx(args);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), corpus().all.size()) << extension;
    Tally tally;
    for (size_t i = 0; i < lines.size(); ++i) check(*corpus().all[i], lines[i], false, tally);
    expect_tally(extension, tally);
  }

  TempDir home;
  TempDir files;
};

TEST_F(SecretsCorpusE2e, CorpusIsBroad) {
  std::set<std::string> providers;
  std::set<std::string> syntaxes;
  for (const Item& item : corpus().secrets) {
    ASSERT_FALSE(item.secrets.empty()) << item.provider << "/" << item.syntax;
    providers.insert(item.provider);
    syntaxes.insert(item.syntax);
  }
  EXPECT_GE(corpus().secrets.size(), kMinSecrets);
  EXPECT_GE(providers.size(), kMinProviders);
  EXPECT_GE(syntaxes.size(), kMinSyntaxes);
  EXPECT_GE(corpus().lookalikes.size(), kMinLookalikes);
  for (const Item& item : corpus().lookalikes) EXPECT_TRUE(item.secrets.empty()) << item.text;
}

TEST_F(SecretsCorpusE2e, LiteralTexts) {
  Tally tally;
  for (const Item* item : corpus().all) {
    auto r = fenx({"classify", "--no-ml", "--compact", "--text=" + item->text});
    ASSERT_EQ(r.status, 0) << r.err;
    check(*item, r.out, true, tally);
  }
  expect_tally("text", tally);
}

TEST_F(SecretsCorpusE2e, ResidentMode) {
  std::string requests;
  for (const Item* item : corpus().all) {
    std::string line = "{\"text\":";
    fenx::append_json_string(line, item->text);
    requests += line + "}\n";
  }
  auto r = fenx({"classify", "--no-ml", "--serve"}, requests);
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), corpus().all.size());
  Tally tally;
  for (size_t i = 0; i < lines.size(); ++i) check(*corpus().all[i], lines[i], true, tally);
  expect_tally("resident", tally);
}

TEST_F(SecretsCorpusE2e, TextFiles) { classify_files("txt"); }
TEST_F(SecretsCorpusE2e, HtmlFiles) { classify_files("html"); }
TEST_F(SecretsCorpusE2e, WordFiles) { classify_files("docx"); }
TEST_F(SecretsCorpusE2e, PdfFiles) { classify_files("pdf"); }

}  // namespace
