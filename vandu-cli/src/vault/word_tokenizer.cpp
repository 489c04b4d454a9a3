/*
 * Finds the FTS5 tokenizer declared for vandus_fts and runs it over text, falling back to a
 * Unicode category scan when it cannot be had. The constructor reads the table's CREATE statement
 * from sqlite_schema and splits its module arguments. It reads the "tokenize=" value with a small
 * reader of FTS5 bare and quoted words. It then gets the fts5_api pointer through the fts5() SQL
 * function and creates the named tokenizer, passing the remaining words as its arguments. spans
 * and words hand xTokenize a callback with an output vector as context. The object owns the
 * created tokenizer and deletes it on destruction. Any failure in the constructor leaves
 * tokenizer_ null: spans then answers with default_word_spans, and words answers with none.
 */
#include "vault/word_tokenizer.h"

#include <utf8proc.h>

#include <optional>

namespace vandu {
namespace {

// sqlite_schema keeps the CREATE VIRTUAL TABLE statement as it was written, including its tokenize
// option.
constexpr std::string_view kWordIndexDeclaration =
    "SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = 'vandus_fts'";
constexpr std::string_view kDefaultTokenizer = "unicode61";
constexpr std::string_view kTokenizeOption = "tokenize";
// How FTS5 hands its interface to a program: a pointer of this type bound
// to the argument of the SQL function fts5().
constexpr std::string_view kApiQuery = "SELECT fts5(?1)";
constexpr const char* kApiPointerType = "fts5_api_ptr";

// Only these six ASCII blanks separate option words.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// FTS5's bare words: ASCII letters, digits, "_" and every byte of a non-ASCII character.
bool is_bare(char c) {
  // Every byte at or above 0x80 is bare, so a multi-byte UTF-8 character stays inside one word and
  // none of its bytes is taken for a quote or a blank.
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         c == '_';
}

// Returns 0 for a character that opens no quote.
char closing_quote(char open) {
  switch (open) {
    case '\'':
    case '"':
    case '`':
      return open;
    case '[':
      return ']';
    default:
      return 0;
  }
}

// The quoted word at text[at] (its quote characters doubled inside, except
// for [...]), with `at` moved past it; none when it never closes.
std::optional<std::string> take_quoted(std::string_view text, std::size_t& at) {
  // Requires text[at] to open a quote. For example, 'a''b' gives a'b, and `at` moves past the
  // final quote.
  const char close = closing_quote(text[at]);
  const bool doubles = text[at] != '[';
  std::string word;
  for (std::size_t i = at + 1; i < text.size(); ++i) {
    if (text[i] != close) {
      word += text[i];
      continue;
    }
    // A doubled closing quote stands for one quote character and does not end the word; inside
    // [...] the first ] always ends it.
    if (doubles && i + 1 < text.size() && text[i + 1] == close) {
      word += close;
      ++i;
      continue;
    }
    at = i + 1;
    return word;
  }
  return std::nullopt;
}

// The words of an FTS5 option value, as FTS5 reads them: bare words and
// quoted words separated by blanks. None when one cannot be read.
std::optional<std::vector<std::string>> option_words(std::string_view text) {
  // For example, `porter 'unicode61' remove_diacritics 1` gives porter, unicode61,
  // remove_diacritics, 1. Any other character outside a word, such as "=" or ",", makes the whole
  // text unreadable.
  std::vector<std::string> words;
  std::size_t at = 0;
  for (;;) {
    while (at < text.size() && is_blank(text[at])) ++at;
    // Empty or all-blank text gives an empty list, not none.
    if (at == text.size()) return words;
    if (closing_quote(text[at]) != 0) {
      auto word = take_quoted(text, at);
      if (!word) return std::nullopt;
      words.push_back(std::move(*word));
    } else if (is_bare(text[at])) {
      const std::size_t start = at;
      while (at < text.size() && is_bare(text[at])) ++at;
      words.emplace_back(text.substr(start, at - start));
    } else {
      return std::nullopt;
    }
  }
}

// The arguments between the parentheses of "USING fts5(...)", split at the
// commas that stand outside quotes and parentheses. None when there are none.
std::optional<std::vector<std::string_view>> module_arguments(std::string_view declaration) {
  // The first "(" opens the list. For example, `fts5(uid, body, tokenize='porter')` gives "uid", "
  // body" and " tokenize='porter'"; the blanks are kept and trimmed later. depth counts nested
  // parentheses, so commas inside them do not split.
  const std::size_t open = declaration.find('(');
  if (open == std::string_view::npos) return std::nullopt;
  std::vector<std::string_view> arguments;
  int depth = 0;
  std::size_t start = open + 1;
  for (std::size_t i = start; i < declaration.size(); ++i) {
    const char c = declaration[i];
    if (closing_quote(c) != 0) {
      // A quoted section is skipped whole, so commas and parentheses inside quotes are not
      // counted; an unclosed quote fails the whole read.
      if (!take_quoted(declaration, i)) return std::nullopt;
      --i;  // the loop steps past the closing quote
    } else if (c == '(') {
      ++depth;
    } else if (c == ')' && depth > 0) {
      --depth;
    } else if (c == ')' || (c == ',' && depth == 0)) {
      arguments.push_back(declaration.substr(start, i - start));
      if (c == ')') return arguments;
      start = i + 1;
    }
  }
  // Reaching the end of the text without the closing ")" gives none.
  return std::nullopt;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

// A failed prepare or step, a missing table or a non-text sql column gives none, which keeps the
// constructor on the fallback.
std::optional<std::string> word_index_declaration(VaultDb& db) {
  auto stmt = db.prepare(kWordIndexDeclaration);
  if (!stmt) return std::nullopt;
  auto row = stmt->step();
  if (!row || !*row || stmt->column_type(0) != SQLITE_TEXT) return std::nullopt;
  return stmt->column_text(0);
}

// When the statement runs, fts5() writes the interface's address through the bound pointer, and
// FTS5 accepts only the type name "fts5_api_ptr". Without FTS5 the prepare fails; the step's
// result is not checked, because api stays null unless the function wrote it.
fts5_api* fts5_interface(sqlite3* db) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, kApiQuery.data(), static_cast<int>(kApiQuery.size()), &stmt, nullptr) !=
      SQLITE_OK)
    return nullptr;
  fts5_api* api = nullptr;
  if (sqlite3_bind_pointer(stmt, 1, static_cast<void*>(&api), kApiPointerType, nullptr) == SQLITE_OK)
    sqlite3_step(stmt);
  sqlite3_finalize(stmt);
  return api;
}

// An xTokenize callback: it appends each token's byte offsets to the vector given as context,
// drops empty or negative spans, and returns SQLITE_OK so that tokenizing continues.
int collect_span(void* context, int /*flags*/, const char* /*token*/, int /*length*/, int start, int end) {
  if (start >= 0 && end > start)
    static_cast<std::vector<TokenSpan>*>(context)->push_back(
        {static_cast<std::size_t>(start), static_cast<std::size_t>(end)});
  return SQLITE_OK;
}

// Keeps the token text the tokenizer emits, which can differ from the input bytes it covers.
int collect_word(void* context, int /*flags*/, const char* token, int length, int /*start*/, int /*end*/) {
  if (token != nullptr && length > 0)
    static_cast<std::vector<std::string>*>(context)->emplace_back(token, static_cast<std::size_t>(length));
  return SQLITE_OK;
}

// Marks, punctuation, symbols, separators, controls and unassigned characters all end a word.
bool is_default_word_character(utf8proc_int32_t code) {
  switch (utf8proc_category(code)) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
    case UTF8PROC_CATEGORY_ND:
    case UTF8PROC_CATEGORY_NL:
    case UTF8PROC_CATEGORY_NO:
    case UTF8PROC_CATEGORY_CO:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Decodes UTF-8 one character at a time, and each run of word characters becomes one span, closed
// at the first non-word character or at the end of the text. For example, "é1 b" gives {0, 3} (é
// is two bytes) and {4, 5}.
std::vector<TokenSpan> default_word_spans(std::string_view text) {
  constexpr std::size_t kNoWord = std::string_view::npos;
  std::vector<TokenSpan> spans;
  std::size_t word_start = kNoWord;
  for (std::size_t i = 0; i < text.size();) {
    utf8proc_int32_t code = -1;
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data() + i);
    utf8proc_ssize_t length = utf8proc_iterate(bytes, static_cast<utf8proc_ssize_t>(text.size() - i), &code);
    // For an invalid byte utf8proc_iterate returns a negative length and leaves code negative;
    // stepping one byte moves past it, and it then counts as a separator.
    if (length <= 0) length = 1;  // a stray byte separates, as FTS5 reads it
    const bool word = code >= 0 && is_default_word_character(code);
    if (word && word_start == kNoWord) word_start = i;
    if (!word && word_start != kNoWord) {
      spans.push_back({word_start, i});
      word_start = kNoWord;
    }
    i += static_cast<std::size_t>(length);
  }
  if (word_start != kNoWord) spans.push_back({word_start, text.size()});
  return spans;
}

// Only the first argument whose name before "=" is tokenize (ASCII case ignored) is used, and a
// malformed value gives empty rather than the default. For example, tokenize = "porter unicode61"
// reads as the single word `porter unicode61`, which read again gives porter, unicode61.
std::vector<std::string> declared_tokenizer(std::string_view declaration) {
  const auto arguments = module_arguments(declaration);
  if (!arguments) return {};
  for (std::string_view argument : *arguments) {
    argument = trimmed(argument);
    const std::size_t equals = argument.find('=');
    if (equals == std::string_view::npos ||
        !equals_ignoring_ascii_case(trimmed(argument.substr(0, equals)), kTokenizeOption))
      continue;
    // The option's value is one word, usually quoted, whose text is the
    // tokenizer's name and arguments.
    const auto value = option_words(argument.substr(equals + 1));
    if (!value || value->size() != 1) return {};
    auto words = option_words((*value)[0]);
    if (!words || words->empty()) return {};
    return *words;
  }
  // With no tokenize option at all, FTS5 uses its default.
  return {std::string(kDefaultTokenizer)};
}

// Each step returns on failure and leaves tokenizer_ null. words[0] names the tokenizer, and the
// remaining words go to xCreate as C strings pointing into `words`, which outlives the call.
WordTokenizer::WordTokenizer(VaultDb& db) {
  const auto declaration = word_index_declaration(db);
  if (!declaration) return;
  const std::vector<std::string> words = declared_tokenizer(*declaration);
  // An empty word list means the declaration could not be read, and the API is then not fetched.
  fts5_api* api = words.empty() ? nullptr : fts5_interface(db.handle());
  if (api == nullptr) return;
  void* user_data = nullptr;
  if (api->xFindTokenizer(api, words[0].c_str(), &user_data, &methods_) != SQLITE_OK) return;
  std::vector<const char*> arguments;
  for (std::size_t i = 1; i < words.size(); ++i) arguments.push_back(words[i].c_str());
  Fts5Tokenizer* made = nullptr;
  if (methods_.xCreate(user_data, arguments.data(), static_cast<int>(arguments.size()), &made) == SQLITE_OK)
    tokenizer_ = made;
}

// xDelete is called only for a tokenizer that xCreate made; methods_ holds that same tokenizer's
// functions.
WordTokenizer::~WordTokenizer() {
  if (tokenizer_ != nullptr) methods_.xDelete(tokenizer_);
}

// FTS5_TOKENIZE_QUERY asks for the words as a query would be split. A tokenizer error also falls
// back to the default spans, so a result is always given.
std::vector<TokenSpan> WordTokenizer::spans(std::string_view text) const {
  if (tokenizer_ == nullptr) return default_word_spans(text);
  std::vector<TokenSpan> spans;
  if (methods_.xTokenize(tokenizer_, &spans, FTS5_TOKENIZE_QUERY, text.data(), static_cast<int>(text.size()),
                         collect_span) != SQLITE_OK)
    return default_word_spans(text);
  return spans;
}

// There is no fallback here: folded words need the tokenizer, so a null tokenizer or a tokenizing
// error gives none.
std::optional<std::vector<std::string>> WordTokenizer::words(std::string_view text) const {
  if (tokenizer_ == nullptr) return std::nullopt;
  std::vector<std::string> words;
  if (methods_.xTokenize(tokenizer_, &words, FTS5_TOKENIZE_QUERY, text.data(), static_cast<int>(text.size()),
                         collect_word) != SQLITE_OK)
    return std::nullopt;
  return words;
}

}  // namespace vandu
