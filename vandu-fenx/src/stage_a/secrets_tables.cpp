#include "stage_a/secrets_tables.h"

#include <algorithm>
#include <string_view>

#include "stage_a/secrets_values.h"
#include "stage_a/text_scan.h"

namespace fenx {

namespace {

constexpr std::string_view kApiKey = "api_key";
constexpr std::string_view kSecretOther = "secret_other";
constexpr float kTableConfidence = 0.85f;
// Where a token's value may hide among the words of a random-looking cell.
constexpr double kMinTokenEntropy = 3.0;
constexpr size_t kMinTokenChars = 16;
// The rows of one table read below its header at most: an export holds a
// few hundred accounts.
constexpr size_t kMaxRows = 100000;

// Header cells naming a password, in the languages that the password key
// words are read in; the other names are those of secrets and tokens.
#define FENX_TABLE_PASSWORD_NAMES                                                                            \
  "password|passwd|pwd|pass|pass ?phrase|passwort|kennwort|mot de passe|mdp|contrase(?:ñ|n)a|senha|"        \
  "wachtwoord|has(?:ł|l)o|heslo|jelszó|salasana|lösenord|passord|adgangskode|parola|пароль|密码|" \
  "密碼|パスワード|비밀번호"
#define FENX_TABLE_SECRET_NAMES                                                                             \
  "(?:client[ _-]?)?secret(?:[ _-]?key)?|(?:access[ _-]?|api[ _-]?|auth[ _-]?)?token|api[ _-]?key|access[ " \
  "_-]?key"

// A cell of a header: a separator or the line's start before it, a
// separator or the line's end after it, quotes and blanks around the name.
const GatedPattern kHeaderCell{"(?im)(?:^|[,;\\t|])[ \\t]*[\"']?(?:(" FENX_TABLE_PASSWORD_NAMES
                               ")|(" FENX_TABLE_SECRET_NAMES "))[\"']?[ \\t]*(?=[,;\\t|]|\\r?$)",
                               {.needs = {"pass",
                                          "pwd",
                                          "kennwort",
                                          "mot de passe",
                                          "mdp",
                                          "contrase",
                                          "senha",
                                          "wachtwoord",
                                          "has\u0142o",
                                          "haslo",
                                          "heslo",
                                          "jelsz\u00f3",
                                          "salasana",
                                          "l\u00f6senord",
                                          "parola",
                                          "adgangskode",
                                          "\u043f\u0430\u0440\u043e\u043b\u044c",
                                          "\u5bc6\u7801",
                                          "\u5bc6\u78bc",
                                          "\u30d1\u30b9\u30ef\u30fc\u30c9",
                                          "\ube44\ubc00\ubc88\ud638",
                                          "secret",
                                          "token",
                                          "api key",
                                          "api_key",
                                          "api-key",
                                          "apikey",
                                          "access key",
                                          "access_key",
                                          "access-key",
                                          "accesskey"},
                                .within_line = true}};

#undef FENX_TABLE_PASSWORD_NAMES
#undef FENX_TABLE_SECRET_NAMES

struct Cell {
  size_t start = 0;  // the value, without blanks and quotes
  size_t end = 0;
  bool empty() const { return start == end; }
};

struct LineSpan {
  size_t start = 0;
  size_t end = 0;   // before "\r\n" or "\n"
  size_t next = 0;  // after the break; the text's size at its end
};

LineSpan line_from(std::string_view text, size_t from) {
  size_t feed = text.find('\n', from);
  size_t end = feed == std::string_view::npos ? text.size() : feed;
  const size_t next = feed == std::string_view::npos ? text.size() : feed + 1;
  if (end > from && text[end - 1] == '\r') --end;
  return {from, end, next};
}

LineSpan line_around(std::string_view text, size_t at) {
  const size_t feed = at == 0 ? std::string_view::npos : text.rfind('\n', at - 1);
  return line_from(text, feed == std::string_view::npos ? 0 : feed + 1);
}

// The cells of a line split at `separator`, quotes keeping a separator in a
// cell as CSV writes them. A pipe table's outer pipes open and close the
// row, not empty cells.
std::vector<Cell> cells_of(std::string_view text, const LineSpan& line, char separator) {
  std::vector<Cell> cells;
  size_t i = line.start;
  size_t end = line.end;
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  if (separator == '|') {
    while (i < end && blank(text[i])) ++i;
    if (i < end && text[i] == '|') ++i;
    while (end > i && blank(text[end - 1])) --end;
    if (end > i && text[end - 1] == '|') --end;
  }
  while (i <= end) {
    while (i < end && blank(text[i]) && text[i] != separator) ++i;
    Cell cell{i, i};
    if (i < end && (text[i] == '"' || text[i] == '\'')) {
      const char quote = text[i];
      size_t close = i + 1;
      while (close < end && !(text[close] == quote && (close + 1 >= end || text[close + 1] != quote))) {
        close += text[close] == quote ? 2 : 1;
      }
      cell = {i + 1, std::min(close, end)};
      i = std::min(close + 1, end);
      while (i < end && text[i] != separator) ++i;
    } else {
      while (i < end && text[i] != separator) ++i;
      size_t last = i;
      while (last > cell.start && blank(text[last - 1])) --last;
      cell.end = last;
    }
    cells.push_back(cell);
    ++i;  // past the separator
  }
  return cells;
}

// "|---|:---:|": the row under a Markdown table's header.
bool is_rule_row(std::string_view text, const std::vector<Cell>& cells) {
  return std::all_of(cells.begin(), cells.end(), [&](const Cell& c) {
    std::string_view v = text.substr(c.start, c.end - c.start);
    return !v.empty() && v.find_first_not_of("-: ") == std::string_view::npos;
  });
}

bool is_secret_value(std::string_view v, bool password) {
  if (v.empty() || is_placeholder_value(v) || is_key_word_value(v)) return false;
  if (password) return looks_like_password(v);
  return v.size() >= kMinTokenChars && v.find(' ') == std::string_view::npos &&
         has_ascii_digit_and_letter(v) && byte_entropy(v) > kMinTokenEntropy;
}

class TableReader {
 public:
  TableReader(std::string_view text, const std::vector<SecretMatch>& before) : text_(text) {
    for (const SecretMatch& m : before) taken_.push_back({m.start, m.end});
    std::sort(taken_.begin(), taken_.end(), [](const Cell& a, const Cell& b) { return a.start < b.start; });
  }

  // The header cell at `name` on its line: the value beside it, or the
  // column below it.
  void read(const Span& name, bool password, std::vector<SecretMatch>& found) {
    const LineSpan header = line_around(text_, static_cast<size_t>(name.start));
    const char separator = separator_around(name, header);
    if (separator == 0) return;
    const std::vector<Cell> cells = cells_of(text_, header, separator);
    // A table has two columns at least: a separator that ends the line (a
    // tab left before a line end) opens no second one.
    if (std::count_if(cells.begin(), cells.end(), [](const Cell& c) { return !c.empty(); }) < 2) return;
    size_t column = cells.size();
    for (size_t k = 0; k < cells.size(); ++k) {
      if (cells[k].start <= name.start && name.end <= cells[k].end) column = k;
    }
    if (column == cells.size()) return;
    // A first cell with a value beside it names that value; a header
    // names its column.
    if (column == 0 && read_beside(header, cells, separator, password, found)) return;
    read_below(header, cells.size(), column, separator, password, found);
  }

 private:
  char separator_around(const Span& name, const LineSpan& line) const {
    constexpr std::string_view kSeparators = ",;\t|";
    for (size_t i = static_cast<size_t>(name.end); i < line.end; ++i) {
      if (kSeparators.find(text_[i]) != std::string_view::npos) return text_[i];
      if (text_[i] != ' ' && text_[i] != '"' && text_[i] != '\'') break;
    }
    for (size_t i = static_cast<size_t>(name.start); i > line.start; --i) {
      if (kSeparators.find(text_[i - 1]) != std::string_view::npos) return text_[i - 1];
      if (text_[i - 1] != ' ' && text_[i - 1] != '"' && text_[i - 1] != '\'') break;
    }
    return 0;
  }

  // "| token | eyJ… |": the value in the cell after the name; rows below
  // whose first cell is empty go on with it. Text taken out of a PDF may
  // break such a row apart: a line that holds nothing but a run of the
  // value's characters (and the table's pipes) goes on with it too, and a
  // line of pipes alone is passed over.
  bool read_beside(const LineSpan& row, const std::vector<Cell>& cells, char separator, bool password,
                   std::vector<SecretMatch>& found) {
    constexpr size_t kMaxPassedLines = 2;
    const Cell& value = cells[1];
    if (!is_secret_value(text_.substr(value.start, value.end - value.start), password)) return false;
    size_t end = value.end;
    size_t last_piece = value.end - value.start;
    size_t passed = 0;
    for (LineSpan line = line_from(text_, row.next); line.start < line.end;
         line = line_from(text_, line.next)) {
      const std::vector<Cell> more = cells_of(text_, line, separator);
      if (more.size() == cells.size() && more[0].empty() && !more[1].empty()) {
        end = more[1].end;
        last_piece = more[1].end - more[1].start;
        continue;
      }
      const Cell run = lone_run(line, separator);
      if (run.empty() && ++passed <= kMaxPassedLines) continue;
      if (run.empty() || !goes_on(text_.substr(run.start, run.end - run.start), last_piece)) break;
      end = run.end;
      last_piece = run.end - run.start;
    }
    add({value.start, end}, password, found);
    return true;
  }

  // The line's content without blanks and the table's separators, when it
  // is one run without blanks; empty otherwise.
  Cell lone_run(const LineSpan& line, char separator) const {
    size_t start = line.start;
    size_t end = line.end;
    auto padding = [&](char c) { return c == ' ' || c == '\t' || c == separator; };
    while (start < end && padding(text_[start])) ++start;
    while (end > start && padding(text_[end - 1])) --end;
    for (size_t i = start; i < end; ++i) {
      if (text_[i] == ' ' || text_[i] == '\t' || text_[i] == separator) return {};
    }
    return {start, end};
  }

  // A run that goes on with a value: random-looking, or the tail of a
  // value whose last piece filled its line.
  static bool goes_on(std::string_view run, size_t last_piece) {
    constexpr size_t kMinGoingOn = 8;
    constexpr size_t kWrappedPiece = 40;
    return (run.size() >= kMinGoingOn && has_ascii_digit_and_letter(run) && !is_wordy(run)) ||
           last_piece >= kWrappedPiece;
  }

  void read_below(const LineSpan& header, size_t width, size_t column, char separator, bool password,
                  std::vector<SecretMatch>& found) {
    LineSpan line = line_from(text_, header.next);
    for (size_t rows = 0; rows < kMaxRows && line.start < line.end;
         ++rows, line = line_from(text_, line.next)) {
      const std::vector<Cell> cells = cells_of(text_, line, separator);
      if (cells.size() != width) break;
      if (rows == 0 && is_rule_row(text_, cells)) continue;
      const Cell& cell = cells[column];
      if (is_secret_value(text_.substr(cell.start, cell.end - cell.start), password))
        add(cell, password, found);
    }
  }

  void add(const Cell& value, bool password, std::vector<SecretMatch>& found) {
    auto after = std::upper_bound(taken_.begin(), taken_.end(), value.start,
                                  [](size_t at, const Cell& c) { return at < c.start; });
    if (after != taken_.begin() && std::prev(after)->end > value.start) return;
    if (after != taken_.end() && after->start < value.end) return;
    found.push_back(SecretMatch{password ? kTablePasswordRow : kTableSecretRow,
                                password ? kSecretOther : kApiKey, value.start, value.end, kTableConfidence});
    taken_.insert(after, value);
  }

  std::string_view text_;
  std::vector<Cell> taken_;  // by start
};

}  // namespace

const GatedPattern& table_secret_gated_pattern() { return kHeaderCell; }

const Regex& table_secret_pattern() {
  static const Regex pattern = Regex::compile_builtin(kHeaderCell.text);
  return pattern;
}

void add_table_secrets(const TextScan& scan, std::vector<SecretMatch>& found) {
  const Regex& pattern = table_secret_pattern();
  static const PatternGate gate = compile_gate(kHeaderCell);
  if (!scan.may_match(gate, scan.whole())) return;
  struct Name {
    Span span;
    bool password = false;
  };
  std::vector<Name> names;
  scan.for_each(pattern, gate, scan.whole(), [&](const RegexMatch& m) {
    if (std::optional<Span> name = m.group(1)) names.push_back({*name, true});
    if (std::optional<Span> name = m.group(2)) names.push_back({*name, false});
    return true;
  });
  if (names.empty()) return;
  TableReader reader(scan.text(), found);
  for (const Name& name : names) reader.read(name.span, name.password, found);
}

}  // namespace fenx
