#pragma once
// What the secret corpora's end-to-end tests share: their items (texts
// with every credential marked "[[public|private]]"), the items written as
// the files people classify (.txt, .html, .docx), and the reading of the
// records `fenx classify` writes: every string that carries text of the
// item, and the SECRET entities' spans.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "../fixtures/document_fixtures.h"
#include "corpus_fields.h"
#include "json/json_reader.h"
#include "json/json_writer.h"
#include "run_program.h"

namespace secret_records {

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

// Outside markers a "|" may only split a literal so that no whole
// credential shape sits in the corpus file (`bars_split_literals`), or it
// is text like any other.
inline Item parse_item(const std::string& kind, const std::string& context, const std::string& raw,
                       bool bars_split_literals) {
  Item item{kind, context, "", {}, ""};
  size_t i = 0;
  while (i < raw.size()) {
    size_t open = raw.find("[[", i);
    std::string plain = raw.substr(i, open == std::string::npos ? std::string::npos : open - i);
    if (bars_split_literals) std::erase(plain, '|');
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

// "kind<TAB>context<TAB>text" lines; "#" starts a comment line.
inline std::vector<Item> load_items(const std::string& path, bool bars_split_literals) {
  std::ifstream in(path);
  std::vector<Item> items;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    size_t tab1 = line.find('\t');
    size_t tab2 = line.find('\t', tab1 + 1);
    items.push_back(parse_item(line.substr(0, tab1), line.substr(tab1 + 1, tab2 - tab1 - 1),
                               fenx_test::unescape_field(line.substr(tab2 + 1)), bars_split_literals));
  }
  return items;
}

// Members whose values come from the program's own vocabulary (category and
// detector names, tags, stages), not from the item's text.
inline const std::set<std::string> kVocabularyMembers = {"item_id", "schema_version", "source_kind", "mime",
                                                         "primary", "labels",         "vandu_tags",  "stage",
                                                         "signal",  "type",           "created_at"};
// A mask names its detector in brackets; the name is no part of the secret.
constexpr std::string_view kMaskEnd = "\u2022\u2022\u2022\u2022 [";

inline std::string without_detector_names(std::string text) {
  for (size_t at = text.find(kMaskEnd); at != std::string::npos; at = text.find(kMaskEnd, at)) {
    size_t close = text.find(']', at);
    if (close == std::string::npos) break;
    text.erase(at + kMaskEnd.size(), close - at - kMaskEnd.size());
    at += kMaskEnd.size();
  }
  return text;
}

// Every string of the record that carries text of the item, decoded.
inline void collect_strings(const fenx::JsonValue& value, std::string& out) {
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
  std::string strings;  // every string of the record, decoded
  std::vector<SecretEntity> secrets;
};

inline Record parse_record(const std::string& line) {
  fenx::JsonValue value;
  EXPECT_TRUE(fenx::read_json_text(line, value)) << line;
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

// How a leak is told: a record leaks a secret when it holds `window`
// consecutive characters of the secret's private part that the item's other
// text does not hold. With `across_lines` the secret and the record are
// read with their line breaks taken out, as a reader joins a wrapped token;
// otherwise windows that hold a line break are not looked for.
struct LeakRule {
  size_t window = 8;
  bool across_lines = true;
};

inline std::vector<std::string> leaked_windows(const Item& item, const Record& record, LeakRule rule) {
  auto joined = [&](std::string s) {
    if (rule.across_lines) {
      std::erase(s, '\n');
      std::erase(s, '\r');
    }
    return s;
  };
  const std::string strings = joined(record.strings);
  const std::string others = joined(item.others);
  std::vector<std::string> leaks;
  for (const Secret& secret : item.secrets) {
    const std::string hidden = joined(secret.value.substr(secret.public_chars));
    for (size_t i = 0; i + rule.window <= hidden.size(); ++i) {
      std::string window = hidden.substr(i, rule.window);
      // Windows of punctuation alone (the dashes of a PEM END line) carry no
      // secret.
      if (std::none_of(window.begin(), window.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
        continue;
      if (window.find('\n') != std::string::npos) continue;
      if (strings.find(window) != std::string::npos && others.find(window) == std::string::npos) {
        leaks.push_back(window);
        break;
      }
    }
  }
  return leaks;
}

// Whether SECRET entities (offsets into the item's text) together cover the
// secret's private part.
inline bool covered(const Secret& secret, const Record& record) {
  const uint64_t start = secret.start + secret.public_chars;
  const uint64_t end = secret.start + secret.value.size();
  std::vector<bool> seen(end - start, false);
  for (const SecretEntity& e : record.secrets) {
    for (uint64_t k = std::max(e.start, start); k < std::min(e.end, end); ++k) seen[k - start] = true;
  }
  return std::all_of(seen.begin(), seen.end(), [](bool b) { return b; });
}

inline std::vector<std::string> lines_of(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

inline std::string escape_markup(std::string_view text) {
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

inline std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    size_t lf = text.find('\n', start);
    lines.push_back(text.substr(start, lf == std::string::npos ? std::string::npos : lf - start));
    if (lf == std::string::npos) return lines;
    start = lf + 1;
  }
}

inline std::string html_page(const Item& item) {
  std::string page = "<!DOCTYPE html>\n<html><head><title>notes</title></head><body>\n";
  for (const std::string& line : split_lines(item.text)) page += "<p>" + escape_markup(line) + "</p>\n";
  return page + "</body></html>\n";
}

// Word keeps a paragraph's text in runs and starts a new run wherever the
// formatting changes: here every secret is split in two, its second half
// bold.
inline std::string docx_file(const Item& item) {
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

// The item as the content of a file of `extension` ("txt", "html", "docx").
inline std::string file_content(const Item& item, const std::string& extension) {
  if (extension == "html") return html_page(item);
  if (extension == "docx") return docx_file(item);
  return item.text + "\n";
}

// One resident-mode request line per item.
inline std::string text_requests(const std::vector<const Item*>& items) {
  std::string requests;
  for (const Item* item : items) {
    std::string line = "{\"text\":";
    fenx::append_json_string(line, item->text);
    requests += line + "}\n";
  }
  return requests;
}

inline testsupport::ProgramResult run_fenx(std::vector<std::string> args, const std::string& home,
                                           std::string input = "") {
  testsupport::ProgramRun r;
  r.executable = FENX_EXE;
  r.args = std::move(args);
  r.stdin_text = std::move(input);
  r.env["VANDU_FENX_HOME"] = home;
  return testsupport::run_program(r);
}

}  // namespace secret_records
