/*
 * Implements the pre-tokenizer kinds, which break a list of words into smaller words, and builds
 * them from JSON through a type table. Every kind except Sequence runs each word through
 * split_words, which rebuilds the list from the pieces a per-word function produces and passes the
 * first flag only to the first piece. Most kinds cut words with split_text, using match spans from
 * a Pattern or from char_matches, and a SplitBehavior. Sequence applies its steps in file order,
 * each to the whole list the previous step left.
 */
#include "pre_tokenizers.h"

#include "byte_level_alphabet.h"
#include "json_fields.h"
#include "pattern.h"
#include "split_behavior.h"
#include "unicode_chars.h"

namespace fenx::tok {

namespace {

// Replaces each word by the pieces split_one makes of it; only the first
// piece of the first word stays first.
template <class F>
void split_words(std::vector<Word>& words, F split_one) {
  std::vector<Word> out;
  out.reserve(words.size());
  std::vector<std::string> pieces;
  for (Word& w : words) {
    pieces.clear();
    split_one(w, pieces);
    // A word that yields no pieces disappears. For example, words "ab" (first) and "cd" split into
    // "a", "b", "c", "d" get first flags true, false, false, false.
    for (size_t i = 0; i < pieces.size(); ++i) out.push_back({std::move(pieces[i]), w.first && i == 0});
  }
  words = std::move(out);
}

// One match per character that satisfies the predicate.
template <class Pred>
std::vector<Span> char_matches(std::string_view text, Pred pred) {
  std::vector<Span> spans;
  // Each span covers exactly the bytes of one character, so a run of matching characters gives one
  // span per character.
  for (size_t i = 0; i < text.size();) {
    size_t at = i;
    if (pred(next_char(text, i))) spans.push_back({at, i});
  }
  return spans;
}

class Split : public PreTokenizer {
 public:
  Split(Pattern pattern, SplitBehavior behavior, bool invert)
      : pattern_(std::move(pattern)), behavior_(behavior), invert_(invert) {}
  void pre_tokenize(std::vector<Word>& words) const override {
    split_words(words, [&](const Word& w, std::vector<std::string>& out) {
      // The pattern runs on each word separately, so a match never crosses a word boundary.
      split_text(w.text, pattern_.find_all(w.text), behavior_, invert_, out);
    });
  }

 private:
  Pattern pattern_;
  SplitBehavior behavior_;
  bool invert_;
};

// The GPT-2 word pattern that byte-level tokenizers split with by default.
constexpr std::string_view kByteLevelPattern =
    R"('s|'t|'re|'ve|'m|'ll|'d| ?\p{L}+| ?\p{N}+| ?[^\s\p{L}\p{N}]+|\s+(?!\S)|\s+)";

// A function-local static, built once on the first call even when several threads call at the same
// time.
const Pattern& byte_level_pattern() {
  static const Pattern p = *Pattern::regex(kByteLevelPattern);
  return p;
}

class ByteLevel : public PreTokenizer {
 public:
  ByteLevel(bool add_prefix_space, bool use_regex)
      : add_prefix_space_(add_prefix_space), use_regex_(use_regex) {}
  void pre_tokenize(std::vector<Word>& words) const override {
    split_words(words, [&](const Word& w, std::vector<std::string>& out) {
      std::string text = w.text;
      // A space is added only when the word does not already start with one; for example, "hi"
      // becomes " hi".
      if (add_prefix_space_ && text.front() != ' ') text.insert(0, 1, ' ');
      if (use_regex_) {
        std::vector<std::string> pieces;
        // Isolated makes each match its own piece. Every piece's bytes are then remapped to the
        // byte-level alphabet, after the regex has matched on the original characters.
        split_text(text, byte_level_pattern().find_all(text), SplitBehavior::isolated, false, pieces);
        for (auto& p : pieces) out.push_back(bytes_to_alphabet(p));
      } else {
        out.push_back(bytes_to_alphabet(text));
      }
    });
  }

 private:
  bool add_prefix_space_, use_regex_;
};

class Whitespace : public PreTokenizer {
 public:
  // Runs of word characters and runs of other visible characters; white space
  // separates and is dropped.
  void pre_tokenize(std::vector<Word>& words) const override {
    split_words(words, [](const Word& w, std::vector<std::string>& out) {
      const std::string& t = w.text;
      enum { none, word, other } run = none;
      size_t start = 0;
      for (size_t i = 0; i < t.size();) {
        size_t at = i;
        char32_t c = next_char(t, i);
        // A change of class closes the current run, and whitespace runs are never emitted. For
        // example, "hi, you!" yields "hi", ",", "you", "!".
        auto kind = is_word_char(c) ? word : is_whitespace(c) ? none : other;
        if (kind != run) {
          if (run != none) out.push_back(t.substr(start, at - start));
          run = kind;
          start = at;
        }
      }
      // The last run is flushed here, since no later character closes it.
      if (run != none) out.push_back(t.substr(start));
    });
  }
};

class WhitespaceSplit : public PreTokenizer {
 public:
  void pre_tokenize(std::vector<Word>& words) const override {
    split_words(words, [](const Word& w, std::vector<std::string>& out) {
      split_text(w.text, char_matches(w.text, is_whitespace), SplitBehavior::removed, false, out);
    });
  }
};

class CharDelimiterSplit : public PreTokenizer {
 public:
  explicit CharDelimiterSplit(char32_t delimiter) : delimiter_(delimiter) {}
  void pre_tokenize(std::vector<Word>& words) const override {
    split_words(words, [&](const Word& w, std::vector<std::string>& out) {
      split_text(w.text, char_matches(w.text, [&](char32_t c) { return c == delimiter_; }),
                 SplitBehavior::removed, false, out);
    });
  }

 private:
  char32_t delimiter_;
};

class BertPreTokenizer : public PreTokenizer {
 public:
  void pre_tokenize(std::vector<Word>& words) const override {
    // Splitting on whitespace runs first, and punctuation is then cut out of each resulting word
    // as its own piece.
    WhitespaceSplit().pre_tokenize(words);
    split_words(words, [](const Word& w, std::vector<std::string>& out) {
      split_text(w.text, char_matches(w.text, is_punctuation), SplitBehavior::isolated, false, out);
    });
  }
};

class Punctuation : public PreTokenizer {
 public:
  explicit Punctuation(SplitBehavior behavior) : behavior_(behavior) {}
  void pre_tokenize(std::vector<Word>& words) const override {
    split_words(words, [&](const Word& w, std::vector<std::string>& out) {
      split_text(w.text, char_matches(w.text, is_punctuation), behavior_, false, out);
    });
  }

 private:
  SplitBehavior behavior_;
};

class Digits : public PreTokenizer {
 public:
  explicit Digits(bool individual) : individual_(individual) {}
  void pre_tokenize(std::vector<Word>& words) const override {
    // Each digit forms its own span. Isolated keeps one piece per span, while contiguous lets
    // split_text treat adjacent digit spans together.
    auto behavior = individual_ ? SplitBehavior::isolated : SplitBehavior::contiguous;
    split_words(words, [&](const Word& w, std::vector<std::string>& out) {
      split_text(w.text, char_matches(w.text, is_numeric), behavior, false, out);
    });
  }

 private:
  bool individual_;
};

enum class PrependScheme { always, first, never };

class Metaspace : public PreTokenizer {
 public:
  // The replacement is stored as UTF-8 bytes so it can be inserted and searched as a string.
  Metaspace(char32_t replacement, PrependScheme scheme, bool split) : scheme_(scheme), split_(split) {
    append_utf8(replacement_, replacement);
  }
  void pre_tokenize(std::vector<Word>& words) const override {
    split_words(words, [&](const Word& w, std::vector<std::string>& out) {
      std::string text;
      text.reserve(w.text.size() + replacement_.size());
      // Only the ASCII space byte is replaced. Scanning bytes is enough, since 0x20 never occurs
      // inside a multi-byte UTF-8 sequence.
      for (char c : w.text) {
        if (c == ' ') {
          text += replacement_;
        } else {
          text += c;
        }
      }
      // always prepends to every word, first only to the word flagged first, and never to none. No
      // replacement is added when the text already starts with one. For example, with ▁ as the
      // replacement and scheme always, "hello world" becomes "▁hello▁world".
      bool prepend = scheme_ == PrependScheme::always || (scheme_ == PrependScheme::first && w.first);
      if (prepend && text.compare(0, replacement_.size(), replacement_) != 0) text.insert(0, replacement_);
      if (split_) {
        // Each replacement starts a new piece and stays at that piece's start, so "▁hello▁world"
        // splits into "▁hello" and "▁world".
        Pattern sep = *Pattern::literal(replacement_);
        split_text(text, sep.find_all(text), SplitBehavior::merged_with_next, false, out);
      } else {
        out.push_back(std::move(text));
      }
    });
  }

 private:
  std::string replacement_;
  PrependScheme scheme_;
  bool split_;
};

class Sequence : public PreTokenizer {
 public:
  explicit Sequence(std::vector<std::unique_ptr<PreTokenizer>> steps) : steps_(std::move(steps)) {}
  void pre_tokenize(std::vector<Word>& words) const override {
    for (const auto& s : steps_) s->pre_tokenize(words);
  }

 private:
  std::vector<std::unique_ptr<PreTokenizer>> steps_;
};

using Made = Result<std::unique_ptr<PreTokenizer>>;

template <class T, class... Args>
Made made(Args&&... args) {
  return std::unique_ptr<PreTokenizer>(std::make_unique<T>(std::forward<Args>(args)...));
}

Made make_split(const JsonValue& v) {
  const JsonValue* p = v.find("pattern");
  if (!p) return make_error("Split needs a \"pattern\"");
  auto pattern = Pattern::from_json(*p);
  if (!pattern) return std::move(pattern).take_error();
  // An absent behavior defaults to "Isolated", and parse_split_behavior rejects unknown names.
  auto behavior_name = field_string(v, "behavior", "Isolated");
  if (!behavior_name) return std::move(behavior_name).take_error();
  auto behavior = parse_split_behavior(*behavior_name);
  if (!behavior) return std::move(behavior).take_error();
  auto invert = field_bool(v, "invert", false);
  if (!invert) return std::move(invert).take_error();
  return made<Split>(std::move(*pattern), *behavior, *invert);
}

Made make_byte_level(const JsonValue& v) {
  // Both options default to true when absent.
  auto prefix = field_bool(v, "add_prefix_space", true);
  auto regex = field_bool(v, "use_regex", true);
  if (!prefix) return std::move(prefix).take_error();
  if (!regex) return std::move(regex).take_error();
  return made<ByteLevel>(*prefix, *regex);
}

Made make_punctuation(const JsonValue& v) {
  auto name = field_string(v, "behavior", "Isolated");
  if (!name) return std::move(name).take_error();
  auto behavior = parse_split_behavior(*name);
  if (!behavior) return std::move(behavior).take_error();
  return made<Punctuation>(*behavior);
}

Made make_digits(const JsonValue& v) {
  auto individual = field_bool(v, "individual_digits", false);
  if (!individual) return std::move(individual).take_error();
  return made<Digits>(*individual);
}

Made make_char_delimiter(const JsonValue& v) {
  // A missing delimiter defaults to a space.
  auto c = field_char(v, "delimiter", U' ');
  if (!c) return std::move(c).take_error();
  return made<CharDelimiterSplit>(*c);
}

Made make_metaspace(const JsonValue& v) {
  auto replacement = field_char(v, "replacement", U'\u2581');
  if (!replacement) return std::move(replacement).take_error();
  // Older files say add_prefix_space; prepend_scheme wins when present.
  auto legacy = field_bool(v, "add_prefix_space", true);
  if (!legacy) return std::move(legacy).take_error();
  // The legacy flag sets the scheme first; a non-null prepend_scheme then overrides it.
  PrependScheme scheme = *legacy ? PrependScheme::always : PrependScheme::never;
  auto name = field_optional_string(v, "prepend_scheme");
  if (!name) return std::move(name).take_error();
  if (*name) {
    if (**name == "always") {
      scheme = PrependScheme::always;
    } else if (**name == "first") {
      scheme = PrependScheme::first;
    } else if (**name == "never") {
      scheme = PrependScheme::never;
    } else {
      // Any other string is an error, while an absent or null prepend_scheme keeps the scheme from
      // add_prefix_space.
      return make_error("unknown prepend_scheme \"" + **name + "\"");
    }
  }
  // Splitting is on unless the file sets "split" to false.
  auto split = field_bool(v, "split", true);
  if (!split) return std::move(split).take_error();
  return made<Metaspace>(*replacement, scheme, *split);
}

Made make_sequence(const JsonValue& v) {
  const JsonValue* list = v.find("pretokenizers");
  if (!list || !list->is_array()) return make_error("Sequence pre-tokenizer needs a \"pretokenizers\" list");
  std::vector<std::unique_ptr<PreTokenizer>> steps;
  for (const JsonValue& item : list->items()) {
    auto step = make_pre_tokenizer(item);
    if (!step) return std::move(step).take_error();
    // A null entry builds to nullptr and is skipped.
    if (*step) steps.push_back(std::move(*step));
  }
  return made<Sequence>(std::move(steps));
}

// make_component matches the object's type against these names exactly. Any other type is an
// error.
constexpr ComponentMaker<PreTokenizer> kMakers[] = {
    {"Split", make_split},
    {"ByteLevel", make_byte_level},
    {"Whitespace", [](const JsonValue&) { return made<Whitespace>(); }},
    {"WhitespaceSplit", [](const JsonValue&) { return made<WhitespaceSplit>(); }},
    {"BertPreTokenizer", [](const JsonValue&) { return made<BertPreTokenizer>(); }},
    {"Punctuation", make_punctuation},
    {"Digits", make_digits},
    {"CharDelimiterSplit", make_char_delimiter},
    {"Metaspace", make_metaspace},
    {"Sequence", make_sequence},
};

}  // namespace

Result<std::unique_ptr<PreTokenizer>> make_pre_tokenizer(const JsonValue& v) {
  return make_component(v, kMakers, "pre-tokenizer");
}

}  // namespace fenx::tok
