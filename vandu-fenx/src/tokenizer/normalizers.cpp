/*
 * Implements the normalizer kinds a tokenizer file can name, each rewriting the text in place, and
 * builds them from JSON through a table of type names that make_component searches. The makers
 * read options with defaults through the field helpers and return the first field error they meet.
 * Sequence runs its steps in file order, each seeing the previous step's output, and null entries
 * are dropped from it. BertNormalizer reuses UnicodeForm and Lowercase internally.
 */
#include "normalizers.h"

#include <utf8proc.h>

#include <cstdlib>
#include <vector>

#include "byte_level_alphabet.h"
#include "json_fields.h"
#include "pattern.h"
#include "unicode_chars.h"

namespace fenx::tok {

namespace {

class UnicodeForm : public Normalizer {
 public:
  explicit UnicodeForm(int options) : options_(options) {}
  // Runs utf8proc_map with the stored option flags. The mapped text arrives in a newly allocated
  // buffer that is copied into text and then released.
  void normalize(std::string& text) const override {
    // Pure ASCII is already in every normal form.
    bool ascii = true;
    for (unsigned char c : text) ascii &= c < 0x80;
    if (ascii || text.empty()) return;
    utf8proc_uint8_t* out = nullptr;
    utf8proc_ssize_t n = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                                      static_cast<utf8proc_ssize_t>(text.size()), &out,
                                      static_cast<utf8proc_option_t>(options_));
    // A non-negative n is the byte length of the mapped output. A negative n is an error code, and
    // in that case text keeps its input unchanged.
    if (n >= 0) text.assign(reinterpret_cast<char*>(out), static_cast<size_t>(n));
    // The buffer belongs to the caller and is released whether or not the copy happened.
    std::free(out);
  }

 private:
  int options_;
};

class Lowercase : public Normalizer {
 public:
  void normalize(std::string& text) const override {
    std::string out;
    out.reserve(text.size());
    // next_char decodes one character and moves i past it. The result goes into a separate string,
    // so i always indexes the original text.
    for (size_t i = 0; i < text.size();) append_lowercase(out, next_char(text, i));
    text = std::move(out);
  }
};

// Copies each character's original bytes, from at to the advanced i, unless the predicate passed
// as a template argument accepts it. Each predicate gets its own instantiation.
template <bool (*kIsRemoved)(char32_t)>
void remove_chars(std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    size_t at = i;
    char32_t c = next_char(text, i);
    if (!kIsRemoved(c)) out.append(text, at, i - at);
  }
  text = std::move(out);
}

class StripAccents : public Normalizer {
 public:
  // Marks are dropped as they stand, with no decomposition first. Accents folded into a
  // precomposed letter stay unless an earlier step such as NFD has split them off.
  void normalize(std::string& text) const override { remove_chars<is_mark>(text); }
};

// Option sets for the four Unicode normal forms. Each includes UTF8PROC_STABLE, and
// UTF8PROC_COMPAT selects the K forms.
constexpr int kNfd = UTF8PROC_STABLE | UTF8PROC_DECOMPOSE;
constexpr int kNfc = UTF8PROC_STABLE | UTF8PROC_COMPOSE;
constexpr int kNfkd = UTF8PROC_STABLE | UTF8PROC_DECOMPOSE | UTF8PROC_COMPAT;
constexpr int kNfkc = UTF8PROC_STABLE | UTF8PROC_COMPOSE | UTF8PROC_COMPAT;

class BertNormalizer : public Normalizer {
 public:
  BertNormalizer(bool clean, bool chinese, bool strip, bool lower)
      : clean_(clean), chinese_(chinese), strip_(strip), lower_(lower) {}
  // A single pass over the characters applies cleaning and then CJK spacing; accent stripping and
  // lowercasing then run over the whole result. With chinese_ set and X a character
  // is_cjk_ideograph accepts, "aXb" becomes "a X b".
  void normalize(std::string& text) const override {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
      size_t at = i;
      char32_t c = next_char(text, i);
      if (clean_) {
        // NUL, U+FFFD and control characters are dropped before the whitespace test. A character
        // that both tests accept is therefore dropped rather than turned into a space.
        if (c == 0 || c == 0xFFFD || is_control(c)) continue;
        if (is_whitespace(c)) {
          out += ' ';
          continue;
        }
      }
      // The ideograph's original bytes are copied unchanged between the two added spaces, and
      // those spaces are not passed through cleaning.
      if (chinese_ && is_cjk_ideograph(c)) {
        out += ' ';
        out.append(text, at, i - at);
        out += ' ';
        continue;
      }
      out.append(text, at, i - at);
    }
    if (strip_) {
      // Decomposing first splits accents off their base letters, so the next line can remove them
      // as separate marks.
      UnicodeForm(kNfd).normalize(out);
      // The BERT scheme drops only non-spacing marks; enclosing and
      // spacing marks stay.
      remove_chars<is_nonspacing_mark>(out);
    }
    // Lowercasing runs last, on the text after accent removal.
    if (lower_) Lowercase().normalize(out);
    text = std::move(out);
  }

 private:
  bool clean_, chinese_, strip_, lower_;
};

class Strip : public Normalizer {
 public:
  Strip(bool left, bool right) : left_(left), right_(right) {}
  // Finds the kept range [begin, end) by walking whole characters inward from each side, and
  // copies it once at the end. Text that is all whitespace becomes empty, because end stops at
  // begin.
  void normalize(std::string& text) const override {
    size_t begin = 0, end = text.size();
    if (left_) {
      while (begin < end) {
        size_t i = begin;
        if (!is_whitespace(next_char(text, i))) break;
        begin = i;
      }
    }
    if (right_) {
      while (end > begin) {
        size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        size_t i = start;
        if (!is_whitespace(next_char(text, i))) break;
        end = start;
      }
    }
    text = text.substr(begin, end - begin);
  }

 private:
  bool left_, right_;
};

class Replace : public Normalizer {
 public:
  Replace(Pattern pattern, std::string content)
      : pattern_(std::move(pattern)), content_(std::move(content)) {}
  void normalize(std::string& text) const override { pattern_.replace_all(text, content_); }

 private:
  Pattern pattern_;
  std::string content_;
};

class Prepend : public Normalizer {
 public:
  explicit Prepend(std::string prefix) : prefix_(std::move(prefix)) {}
  void normalize(std::string& text) const override {
    // Empty text stays empty and gets no prefix.
    if (!text.empty()) text.insert(0, prefix_);
  }

 private:
  std::string prefix_;
};

class ByteLevelNormalizer : public Normalizer {
 public:
  void normalize(std::string& text) const override { text = bytes_to_alphabet(text); }
};

class Sequence : public Normalizer {
 public:
  explicit Sequence(std::vector<std::unique_ptr<Normalizer>> steps) : steps_(std::move(steps)) {}
  void normalize(std::string& text) const override {
    // Steps run in file order; each one receives the text the previous step produced.
    for (const auto& s : steps_) s->normalize(text);
  }

 private:
  std::vector<std::unique_ptr<Normalizer>> steps_;
};

using Made = Result<std::unique_ptr<Normalizer>>;

// All three flags are read before any error is returned. When several fail, the error reported is
// the first in the order clean, chinese, lower.
Made make_bert(const JsonValue& v) {
  auto clean = field_bool(v, "clean_text", true);
  auto chinese = field_bool(v, "handle_chinese_chars", true);
  auto lower = field_bool(v, "lowercase", true);
  if (!clean) return std::move(clean).take_error();
  if (!chinese) return std::move(chinese).take_error();
  if (!lower) return std::move(lower).take_error();
  // Accents follow lower-casing unless the file says otherwise.
  auto strip = field_bool(v, "strip_accents", *lower);
  if (!strip) return std::move(strip).take_error();
  return std::unique_ptr<Normalizer>(std::make_unique<BertNormalizer>(*clean, *chinese, *strip, *lower));
}

Made make_sequence(const JsonValue& v) {
  const JsonValue* list = v.find("normalizers");
  // A missing or non-array list is an error, while an empty list gives a Sequence that leaves text
  // unchanged.
  if (!list || !list->is_array()) return make_error("Sequence normalizer needs a \"normalizers\" list");
  std::vector<std::unique_ptr<Normalizer>> steps;
  for (const JsonValue& item : list->items()) {
    auto step = make_normalizer(item);
    if (!step) return std::move(step).take_error();
    // A null entry builds to nullptr and is skipped, not kept as an empty step.
    if (*step) steps.push_back(std::move(*step));
  }
  return std::unique_ptr<Normalizer>(std::make_unique<Sequence>(std::move(steps)));
}

Made make_replace(const JsonValue& v) {
  const JsonValue* p = v.find("pattern");
  if (!p) return make_error("Replace needs a \"pattern\"");
  auto pattern = Pattern::from_json(*p);
  if (!pattern) return std::move(pattern).take_error();
  // When "content" is absent it defaults to the empty string, so every match is deleted.
  auto content = field_string(v, "content", "");
  if (!content) return std::move(content).take_error();
  return std::unique_ptr<Normalizer>(std::make_unique<Replace>(std::move(*pattern), std::move(*content)));
}

Made make_strip(const JsonValue& v) {
  auto left = field_bool(v, "strip_left", true);
  auto right = field_bool(v, "strip_right", true);
  if (!left) return std::move(left).take_error();
  if (!right) return std::move(right).take_error();
  return std::unique_ptr<Normalizer>(std::make_unique<Strip>(*left, *right));
}

Made make_prepend(const JsonValue& v) {
  auto prefix = field_string(v, "prepend", "");
  if (!prefix) return std::move(prefix).take_error();
  return std::unique_ptr<Normalizer>(std::make_unique<Prepend>(std::move(*prefix)));
}

template <int kOptions>
Made make_form(const JsonValue&) {
  return std::unique_ptr<Normalizer>(std::make_unique<UnicodeForm>(kOptions));
}

template <class T>
Made make_plain(const JsonValue&) {
  return std::unique_ptr<Normalizer>(std::make_unique<T>());
}

// make_component compares the object's type with these names exactly. A type that is not listed
// produces an "unknown normalizer type" error.
constexpr ComponentMaker<Normalizer> kMakers[] = {
    {"NFC", make_form<kNfc>},
    {"NFD", make_form<kNfd>},
    {"NFKC", make_form<kNfkc>},
    {"NFKD", make_form<kNfkd>},
    {"Lowercase", make_plain<Lowercase>},
    {"StripAccents", make_plain<StripAccents>},
    {"ByteLevel", make_plain<ByteLevelNormalizer>},
    {"BertNormalizer", make_bert},
    {"Strip", make_strip},
    {"Replace", make_replace},
    {"Prepend", make_prepend},
    {"Sequence", make_sequence},
};

}  // namespace

// A value that is neither null nor an object is an error, as is an unlisted type.
Result<std::unique_ptr<Normalizer>> make_normalizer(const JsonValue& v) {
  return make_component(v, kMakers, "normalizer");
}

}  // namespace fenx::tok
