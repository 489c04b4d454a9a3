/*
 * Implements the decoder steps that rewrite a list of token texts, and builds them from JSON.
 * make_decoder hands kMakers to make_component. Each maker reads its own fields with the
 * json_fields helpers and wraps its step through made. A Sequence holds further decoders built the
 * same way and runs them in order, each on the list the previous one left. Most steps edit tokens
 * in place, but ByteLevel and Fuse collapse the list into one string, so any step after them sees
 * a single token.
 */
#include "decoders.h"

#include "byte_level_alphabet.h"
#include "json_fields.h"
#include "pattern.h"
#include "unicode_chars.h"

namespace fenx::tok {

namespace {

// Builds the result in a new string, so text inserted from to is never scanned again. When nothing
// matches, last stays 0 and s is left untouched; an empty from changes nothing.
void replace_all(std::string& s, std::string_view from, std::string_view to) {
  if (from.empty()) return;
  std::string out;
  size_t last = 0;
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, last)) {
    out.append(s, last, at - last);
    out += to;
    last = at + from.size();
  }
  if (last == 0) return;
  out.append(s, last, std::string::npos);
  s = std::move(out);
}

// Undoes the blanks that word-by-word joining leaves before punctuation and
// English contractions.
void cleanup_spacing(std::string& s) {
  // Rules run in this order, each over the whole string: "a , b ." becomes "a , b." and then "a,
  // b.".
  static const std::pair<std::string_view, std::string_view> kRules[] = {
      {" .", "."},   {" ?", "?"},           {" !", "!"},   {" ,", ","},     {" ' ", "'"},    {" n't", "n't"},
      {" 'm", "'m"}, {" do not", " don't"}, {" 's", "'s"}, {" 've", "'ve"}, {" 're", "'re"},
  };
  for (const auto& [from, to] : kRules) replace_all(s, from, to);
}

class ByteLevel : public Decoder {
 public:
  // Joins before converting, so a character whose bytes fall in different tokens is rebuilt whole
  // before repair_utf8 sees it; the list ends as one string.
  void decode_chain(std::vector<std::string>& tokens) const override {
    std::string joined;
    for (const auto& t : tokens) joined += t;
    tokens.assign(1, repair_utf8(alphabet_to_bytes(joined)));
  }
};

class WordPiece : public Decoder {
 public:
  WordPiece(std::string prefix, bool cleanup) : prefix_(std::move(prefix)), cleanup_(cleanup) {}
  void decode_chain(std::vector<std::string>& tokens) const override {
    // Every token after the first either loses its prefix, to join the one before, or gains a
    // leading space: ["un", "##able", "now"] gives "un", "able", " now". With an empty prefix the
    // compare always matches, so no space is ever added.
    for (size_t i = 0; i < tokens.size(); ++i) {
      std::string& t = tokens[i];
      if (i != 0) {
        if (t.compare(0, prefix_.size(), prefix_) == 0) {
          t.erase(0, prefix_.size());
        } else {
          t.insert(0, 1, ' ');
        }
      }
      // Cleanup runs on each token alone, so a rule only matches where both of its sides lie in
      // one token.
      if (cleanup_) cleanup_spacing(t);
    }
  }

 private:
  std::string prefix_;
  bool cleanup_;
};

class Metaspace : public Decoder {
 public:
  Metaspace(std::string replacement, bool strip_first)
      : replacement_(std::move(replacement)), strip_first_(strip_first) {}
  void decode_chain(std::vector<std::string>& tokens) const override {
    for (size_t i = 0; i < tokens.size(); ++i) {
      replace_all(tokens[i], replacement_, " ");
      // Only the first token loses a leading space, only one such space, and only when strip_first
      // is set.
      if (i == 0 && strip_first_ && !tokens[i].empty() && tokens[i][0] == ' ') tokens[i].erase(0, 1);
    }
  }

 private:
  std::string replacement_;
  bool strip_first_;
};

class BpeDecoder : public Decoder {
 public:
  explicit BpeDecoder(std::string suffix) : suffix_(std::move(suffix)) {}
  void decode_chain(std::vector<std::string>& tokens) const override {
    // The suffix becomes a space except in the last token, where it is dropped: ["hel", "lo</w>",
    // "you</w>"] gives "hel", "lo ", "you".
    for (size_t i = 0; i < tokens.size(); ++i)
      replace_all(tokens[i], suffix_, i + 1 == tokens.size() ? "" : " ");
  }

 private:
  std::string suffix_;
};

// Tokens "<0xNN>" in a row are bytes; they become their text when it is
// valid UTF-8, else one replacement character per byte.
class ByteFallback : public Decoder {
 public:
  void decode_chain(std::vector<std::string>& tokens) const override {
    std::vector<std::string> out;
    std::string bytes;
    size_t byte_count = 0;
    // A run of byte tokens is kept as one string when repair_utf8 leaves it unchanged; otherwise
    // every byte in the run, valid or not, gives one replacement character.
    auto flush = [&] {
      if (byte_count == 0) return;
      std::string repaired = repair_utf8(bytes);
      if (repaired == bytes) {
        out.push_back(bytes);
      } else {
        for (size_t k = 0; k < byte_count; ++k) out.push_back("\xEF\xBF\xBD");
      }
      bytes.clear();
      byte_count = 0;
    };
    // Tokens are moved into out, so the input list is consumed and then replaced.
    for (auto& t : tokens) {
      int value = byte_value(t);
      if (value < 0) {
        flush();
        out.push_back(std::move(t));
      } else {
        bytes += static_cast<char>(value);
        ++byte_count;
      }
    }
    flush();
    tokens = std::move(out);
  }

 private:
  static int byte_value(const std::string& t) {
    // Accepts exactly six characters with two hex digits of either case: "<0x41>" gives 65, while
    // "<0xzz>" and "<0x4>" give -1.
    if (t.size() != 6 || t.compare(0, 3, "<0x") != 0 || t[5] != '>') return -1;
    auto hex = [](char c) {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      return -1;
    };
    int hi = hex(t[3]), lo = hex(t[4]);
    return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
  }
};

class Fuse : public Decoder {
 public:
  void decode_chain(std::vector<std::string>& tokens) const override {
    std::string joined;
    for (const auto& t : tokens) joined += t;
    tokens.assign(1, std::move(joined));
  }
};

class Strip : public Decoder {
 public:
  Strip(std::string content, size_t start, size_t stop)
      : content_(std::move(content)), start_(start), stop_(stop) {}
  void decode_chain(std::vector<std::string>& tokens) const override {
    for (auto& t : tokens) {
      size_t begin = 0, end = t.size();
      // At most start_ copies of content come off the front and at most stop_ off the back; the
      // back loop needs end >= begin + size, so the two never overlap. With content " ", start 1
      // and stop 2, "  hi  " becomes " hi".
      for (size_t k = 0; k < start_ && t.compare(begin, content_.size(), content_) == 0 && begin < end; ++k)
        begin += content_.size();
      for (size_t k = 0; k < stop_ && end >= begin + content_.size() &&
                         t.compare(end - content_.size(), content_.size(), content_) == 0;
           ++k)
        end -= content_.size();
      t = t.substr(begin, end - begin);
    }
  }

 private:
  std::string content_;
  size_t start_, stop_;
};

class Replace : public Decoder {
 public:
  Replace(Pattern pattern, std::string content)
      : pattern_(std::move(pattern)), content_(std::move(content)) {}
  void decode_chain(std::vector<std::string>& tokens) const override {
    // Each token is rewritten on its own, so a match never spans two tokens.
    for (auto& t : tokens) pattern_.replace_all(t, content_);
  }

 private:
  Pattern pattern_;
  std::string content_;
};

class Ctc : public Decoder {
 public:
  Ctc(std::string pad, std::string delimiter, bool cleanup)
      : pad_(std::move(pad)), delimiter_(std::move(delimiter)), cleanup_(cleanup) {}
  void decode_chain(std::vector<std::string>& tokens) const override {
    std::vector<std::string> out;
    for (size_t i = 0; i < tokens.size(); ++i) {
      // Repeats are compared on raw texts before the pad is removed, so a pad between two equal
      // tokens keeps both: ["h", "h", "<pad>", "h", "i"] gives "h", "h", "i".
      if (i > 0 && tokens[i] == tokens[i - 1]) continue;
      std::string t = tokens[i];
      replace_all(t, pad_, "");
      if (cleanup_) {
        cleanup_spacing(t);
        // The delimiter becomes a space only when cleanup is on; tokens left empty are dropped.
        replace_all(t, delimiter_, " ");
      }
      if (!t.empty()) out.push_back(std::move(t));
    }
    tokens = std::move(out);
  }

 private:
  std::string pad_, delimiter_;
  bool cleanup_;
};

class Sequence : public Decoder {
 public:
  explicit Sequence(std::vector<std::unique_ptr<Decoder>> steps) : steps_(std::move(steps)) {}
  void decode_chain(std::vector<std::string>& tokens) const override {
    for (const auto& s : steps_) s->decode_chain(tokens);
  }

 private:
  std::vector<std::unique_ptr<Decoder>> steps_;
};

using Made = Result<std::unique_ptr<Decoder>>;

template <class T, class... Args>
Made made(Args&&... args) {
  // Converts to unique_ptr<Decoder> so that every maker returns the same Made type.
  return std::unique_ptr<Decoder>(std::make_unique<T>(std::forward<Args>(args)...));
}

Made make_wordpiece(const JsonValue& v) {
  auto prefix = field_string(v, "prefix", "##");
  auto cleanup = field_bool(v, "cleanup", true);
  // Both fields are read before either is checked, so an error in prefix is reported ahead of one
  // in cleanup.
  if (!prefix) return std::move(prefix).take_error();
  if (!cleanup) return std::move(cleanup).take_error();
  return made<WordPiece>(std::move(*prefix), *cleanup);
}

Made make_metaspace(const JsonValue& v) {
  auto replacement = field_char(v, "replacement", U'\u2581');
  if (!replacement) return std::move(replacement).take_error();
  auto legacy = field_bool(v, "add_prefix_space", true);
  if (!legacy) return std::move(legacy).take_error();
  bool strip_first = *legacy;
  auto scheme = field_optional_string(v, "prepend_scheme");
  if (!scheme) return std::move(scheme).take_error();
  // A string prepend_scheme overrides add_prefix_space. "never" keeps the leading space and any
  // other value strips it. A null or missing scheme leaves the add_prefix_space value, which
  // defaults to true.
  if (*scheme) strip_first = **scheme != "never";
  std::string text;
  append_utf8(text, *replacement);
  return made<Metaspace>(std::move(text), strip_first);
}

Made make_bpe(const JsonValue& v) {
  auto suffix = field_string(v, "suffix", "</w>");
  if (!suffix) return std::move(suffix).take_error();
  return made<BpeDecoder>(std::move(*suffix));
}

Made make_strip(const JsonValue& v) {
  auto content = field_char(v, "content", U' ');
  auto start = field_u32(v, "start", 0);
  auto stop = field_u32(v, "stop", 0);
  if (!content) return std::move(content).take_error();
  if (!start) return std::move(start).take_error();
  if (!stop) return std::move(stop).take_error();
  std::string text;
  append_utf8(text, *content);
  // content is one character, a space by default; start and stop default to 0, which makes the
  // step change nothing.
  return made<Strip>(std::move(text), *start, *stop);
}

Made make_replace(const JsonValue& v) {
  const JsonValue* p = v.find("pattern");
  // pattern has no default and its absence is an error; content defaults to the empty string.
  if (!p) return make_error("Replace needs a \"pattern\"");
  auto pattern = Pattern::from_json(*p);
  if (!pattern) return std::move(pattern).take_error();
  auto content = field_string(v, "content", "");
  if (!content) return std::move(content).take_error();
  return made<Replace>(std::move(*pattern), std::move(*content));
}

Made make_ctc(const JsonValue& v) {
  auto pad = field_string(v, "pad_token", "<pad>");
  auto delimiter = field_string(v, "word_delimiter_token", "|");
  auto cleanup = field_bool(v, "cleanup", true);
  if (!pad) return std::move(pad).take_error();
  if (!delimiter) return std::move(delimiter).take_error();
  if (!cleanup) return std::move(cleanup).take_error();
  return made<Ctc>(std::move(*pad), std::move(*delimiter), *cleanup);
}

Made make_sequence(const JsonValue& v) {
  const JsonValue* list = v.find("decoders");
  if (!list || !list->is_array()) return make_error("Sequence decoder needs a \"decoders\" list");
  std::vector<std::unique_ptr<Decoder>> steps;
  for (const JsonValue& item : list->items()) {
    auto step = make_decoder(item);
    if (!step) return std::move(step).take_error();
    // A null entry makes no step and is skipped; the first failing entry fails the whole sequence.
    if (*step) steps.push_back(std::move(*step));
  }
  return made<Sequence>(std::move(steps));
}

// Maps each JSON "type" name to its maker; ByteLevel, ByteFallback and Fuse read no fields.
constexpr ComponentMaker<Decoder> kMakers[] = {
    {"ByteLevel", [](const JsonValue&) { return made<ByteLevel>(); }},
    {"WordPiece", make_wordpiece},
    {"Metaspace", make_metaspace},
    {"BPEDecoder", make_bpe},
    {"ByteFallback", [](const JsonValue&) { return made<ByteFallback>(); }},
    {"Fuse", [](const JsonValue&) { return made<Fuse>(); }},
    {"Strip", make_strip},
    {"Replace", make_replace},
    {"CTC", make_ctc},
    {"Sequence", make_sequence},
};

}  // namespace

Result<std::unique_ptr<Decoder>> make_decoder(const JsonValue& v) {
  return make_component(v, kMakers, "decoder");
}

}  // namespace fenx::tok
