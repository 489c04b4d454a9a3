// `fenx eval --no-ml` on the labelled everyday clipboard items of
// tests/data/clipboard_eval, each set of them on its own (each was written
// apart from the others): every category the rules vote for is named
// precisely, and a byte-order mark, invisible marks and white space at the
// ends, and the line ends of any system change no item's category.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fenx_home.h"
#include "json/json_reader.h"

namespace fenx {
namespace {

namespace fs = std::filesystem;
using testing::FenxHome;
using testsupport::ProgramResult;

const fs::path kItemsFolder = fs::path(FENX_TEST_DATA_DIR) / "clipboard_eval";

// The categories that stage-A rules vote for by name.
const std::set<std::string> kRuleCategories = {"api_key",         "secret_other", "url",
                                               "tracking_number", "otp_code",     "structured_data",
                                               "log_line",        "code",         "note_prose"};
constexpr double kMinRulePrecision = 0.97;
constexpr size_t kMinItems = 500;
constexpr std::string_view kItemMarker = "%%% ";

struct Item {
  std::string gold;
  std::string kind;
  std::string name;
  std::string text;
};

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// "%%% GOLD KIND NAME" opens an item; its text runs to the next such line.
// Lines before the first item are comments.
std::vector<Item> read_items(const std::string& file) {
  std::vector<Item> items;
  std::istringstream in(read_text(kItemsFolder / file));
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(kItemMarker, 0) == 0) {
      std::istringstream header(line.substr(kItemMarker.size()));
      Item item;
      header >> item.gold >> item.kind >> item.name;
      items.push_back(std::move(item));
    } else if (!items.empty()) {
      items.back().text += line + "\n";
    }
  }
  for (Item& item : items)
    if (!item.text.empty()) item.text.pop_back();
  return items;
}

// Writes the items under `folder` with the manifest of `fenx eval`.
fs::path write_corpus(const fs::path& folder, const std::vector<Item>& items,
                      std::string (*dress)(std::string)) {
  fs::create_directories(folder / "items");
  std::string manifest = "{\"items\": [\n";
  for (size_t i = 0; i < items.size(); ++i) {
    std::string number = std::to_string(i + 1);
    number.insert(0, 3 - std::min<size_t>(3, number.size()), '0');
    const std::string path = "items/" + number + "-" + items[i].name + ".txt";
    std::ofstream(folder / path, std::ios::binary) << dress(items[i].text);
    manifest += std::string(i == 0 ? "" : ",\n") + "{\"path\": \"" + path + "\", \"kind\": \"" +
                items[i].kind + "\", \"gold\": {\"primary\": \"" + items[i].gold + "\"}}";
  }
  manifest += "\n]}\n";
  std::ofstream(folder / "manifest.json", std::ios::binary) << manifest;
  return folder / "manifest.json";
}

std::string as_written(std::string text) { return text; }

// As a Windows editor saves it: a UTF-8 byte-order mark, CRLF line ends and
// blanks and a tab left at the ends of lines and of the text.
std::string as_saved_on_windows(std::string text) {
  std::string out = "\xEF\xBB\xBF";
  for (char c : text) {
    if (c == '\n') out += "  \r";
    out += c;
  }
  return out + " \t\r\n";
}

// What chat programs, web pages and editors leave around copied text: zero-
// width spaces and joiners, a byte-order mark behind a blank, no-break and
// ideographic spaces, tabs.
std::string wrapped_in_invisible_marks(std::string text) {
  return " \u200B\uFEFF\u00A0\t" + text + "\u200D\u2060\u3000\n";
}

// As a right-to-left chat program copies it: direction marks around it.
std::string wrapped_in_direction_marks(std::string text) { return "\u200F\u202B" + text + "\u202C\u200E"; }

// As classic Mac OS saves it: each line ended by a carriage return alone.
std::string with_old_mac_line_ends(std::string text) {
  for (char& c : text)
    if (c == '\n') c = '\r';
  return text + "\r";
}

// Pasted together from several sources: line feeds, CRLF and lone carriage
// returns in turn, and a tab left at the end of each line.
std::string with_mixed_line_ends(std::string text) {
  static constexpr const char* kEnds[] = {"\t\n", "\t\r\n", "\t\r"};
  std::string out;
  size_t line = 0;
  for (char c : text) {
    if (c == '\n')
      out += kEnds[line++ % 3];
    else
      out += c;
  }
  return out;
}

JsonValue run_eval(const FenxHome& home, const fs::path& manifest) {
  const fs::path json = manifest.parent_path() / "report.json";
  ProgramResult r = home.run({"eval", "--no-ml", manifest.string(), "--json", json.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  JsonValue report;
  EXPECT_TRUE(read_json_text(read_text(json), report).ok());
  return report;
}

class ClipboardEval : public ::testing::TestWithParam<std::string> {};

TEST_P(ClipboardEval, CorpusHoldsWhatItClaims) {
  const std::vector<Item> items = read_items(GetParam());
  EXPECT_GE(items.size(), kMinItems);
  std::set<std::string> scripts;
  std::map<std::string, size_t> per_gold;
  for (const Item& item : items) {
    ASSERT_TRUE(item.kind == "file" || item.kind == "string") << item.name;
    ASSERT_FALSE(item.text.empty()) << item.name;
    ++per_gold[item.gold];
    const std::string& t = item.text;
    // A few scripts by a character typical of each (UTF-8 lead bytes).
    if (t.find("\xD0") != std::string::npos || t.find("\xD1") != std::string::npos)
      scripts.insert("cyrillic");
    if (t.find("\xCE") != std::string::npos || t.find("\xCF") != std::string::npos) scripts.insert("greek");
    if (t.find("\xD8") != std::string::npos || t.find("\xD9") != std::string::npos) scripts.insert("arabic");
    if (t.find("\xD7") != std::string::npos) scripts.insert("hebrew");
    if (t.find("\xE3\x81") != std::string::npos || t.find("\xE3\x82") != std::string::npos)
      scripts.insert("kana");
    if (t.find("\xE4") != std::string::npos || t.find("\xE5") != std::string::npos) scripts.insert("han");
    if (t.find("\xEC") != std::string::npos || t.find("\xED") != std::string::npos) scripts.insert("hangul");
    if (t.find("\xE0\xA4") != std::string::npos) scripts.insert("devanagari");
    if (t.find("\xE0\xB8") != std::string::npos) scripts.insert("thai");
  }
  EXPECT_GE(scripts.size(), 8u);
  for (const char* category : {"url", "tracking_number", "otp_code", "structured_data", "log_line", "code",
                               "note_prose", "unsorted"})
    EXPECT_GE(per_gold[category], 20u) << category;
}

TEST_P(ClipboardEval, RuleCategoriesArePrecise) {
  FenxHome home;
  const std::vector<Item> items = read_items(GetParam());
  const JsonValue report = run_eval(home, write_corpus(home.root() / "plain", items, as_written));
  const JsonValue* per_category = report.find("per_category");
  ASSERT_NE(per_category, nullptr);
  for (const JsonValue& row : report.find("rows")->as_array()) {
    if (row.find("ok")->as_bool()) continue;
    std::string signals;
    for (const JsonValue& s : row.find("top_signals")->as_array()) signals += " " + s.as_string();
    std::printf("miss %s: gold %s, predicted %s;%s\n", row.find("path")->as_string().c_str(),
                row.find("gold")->as_string().c_str(), row.find("predicted")->as_string().c_str(),
                signals.c_str());
  }
  size_t rule_items = 0;
  for (const auto& [category, stats] : per_category->as_object()) {
    const double tp = stats.find("tp")->as_double();
    const double fp = stats.find("fp")->as_double();
    const double fn = stats.find("fn_")->as_double();
    std::printf("%-16s tp %3.0f fp %3.0f fn %3.0f\n", category.c_str(), tp, fp, fn);
    if (kRuleCategories.count(category) == 0 || tp + fp == 0) continue;
    rule_items += static_cast<size_t>(tp);
    EXPECT_GE(tp / (tp + fp), kMinRulePrecision) << category;
  }
  // The rules must find something: a run that names nothing is precise too.
  EXPECT_GE(rule_items, items.size() / 2);
}

TEST_P(ClipboardEval, ByteOrderMarkLineEndsAndTrailingBlanksChangeNoCategory) {
  FenxHome home;
  const std::vector<Item> items = read_items(GetParam());
  const JsonValue plain = run_eval(home, write_corpus(home.root() / "plain", items, as_written));
  const JsonValue dressed = run_eval(home, write_corpus(home.root() / "windows", items, as_saved_on_windows));
  const JsonValue::Array& plain_rows = plain.find("rows")->as_array();
  const JsonValue::Array& dressed_rows = dressed.find("rows")->as_array();
  ASSERT_EQ(plain_rows.size(), items.size());
  ASSERT_EQ(dressed_rows.size(), items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(dressed_rows[i].find("predicted")->as_string(), plain_rows[i].find("predicted")->as_string())
        << plain_rows[i].find("path")->as_string() << ":\n"
        << items[i].text;
  }
}

// The same for the other things that copying and saving put around a text
// or between its lines.
TEST_P(ClipboardEval, InvisibleMarksAndEveryLineEndChangeNoCategory) {
  struct Dress {
    const char* name;
    std::string (*dress)(std::string);
  };
  const Dress dresses[] = {{"marks", wrapped_in_invisible_marks},
                           {"direction", wrapped_in_direction_marks},
                           {"mac", with_old_mac_line_ends},
                           {"mixed", with_mixed_line_ends}};
  FenxHome home;
  const std::vector<Item> items = read_items(GetParam());
  const JsonValue plain = run_eval(home, write_corpus(home.root() / "plain", items, as_written));
  const JsonValue::Array& plain_rows = plain.find("rows")->as_array();
  ASSERT_EQ(plain_rows.size(), items.size());
  for (const Dress& d : dresses) {
    const JsonValue dressed = run_eval(home, write_corpus(home.root() / d.name, items, d.dress));
    const JsonValue::Array& dressed_rows = dressed.find("rows")->as_array();
    ASSERT_EQ(dressed_rows.size(), items.size()) << d.name;
    for (size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(dressed_rows[i].find("predicted")->as_string(), plain_rows[i].find("predicted")->as_string())
          << d.name << " " << plain_rows[i].find("path")->as_string() << ":\n"
          << items[i].text;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sets, ClipboardEval, ::testing::Values("items.txt", "more-items.txt", "third-items.txt"),
    [](const ::testing::TestParamInfo<std::string>& param_info) {
      const std::string& set = param_info.param;
      return std::string(set == "items.txt" ? "First" : set == "more-items.txt" ? "Second" : "Third");
    });

}  // namespace
}  // namespace fenx
