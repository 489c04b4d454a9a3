#include "stage_a/rule_hits_logs.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "stage_a/json_text.h"

namespace fenx {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool all_digits(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), is_digit); }

bool equals_caseless(std::string_view a, std::string_view lower_b) {
  if (a.size() != lower_b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower_b[i]) return false;
  return true;
}

// Where the next line feed at or after `from` stands, or the text's size.
size_t next_line_feed(std::string_view t, size_t from) {
#ifdef __SSE2__
  // Sixteen bytes at a time: lines are short, and a call of memchr for each
  // costs more than its search.
  constexpr size_t kBlock = 16;
  const __m128i feeds = _mm_set1_epi8('\n');
  for (; from + kBlock <= t.size(); from += kBlock) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.data() + from));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, feeds)));
    if (mask != 0) return from + static_cast<size_t>(__builtin_ctz(mask));
  }
#endif
  for (; from < t.size(); ++from)
    if (t[from] == '\n') return from;
  return t.size();
}

// Calls visit(line) for each line (split at line feeds, a carriage return
// before one dropped) until it returns false.
template <class Visit>
void for_each_line(std::string_view t, Visit&& visit) {
  size_t start = 0;
  while (start <= t.size()) {
    const size_t stop = next_line_feed(t, start);
    std::string_view line = t.substr(start, stop - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!visit(line) || stop == t.size()) return;
    start = stop + 1;
  }
}

constexpr std::string_view kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                        "jul", "aug", "sep", "oct", "nov", "dec"};
bool is_month(std::string_view word) {
  return std::any_of(std::begin(kMonths), std::end(kMonths),
                     [&](std::string_view m) { return equals_caseless(word, m); });
}

// dddd-dd-dd, dd-dd-dddd (with -, / or .), dd/Mon/dddd.
bool is_date_word(std::string_view w) {
  auto sep = [](char c) { return c == '-' || c == '/' || c == '.'; };
  if (w.size() == 10 && sep(w[4]) && w[4] == w[7] && all_digits(w.substr(0, 4)) &&
      all_digits(w.substr(5, 2)) && all_digits(w.substr(8, 2)))
    return true;
  if (w.size() == 10 && sep(w[2]) && w[2] == w[5] && all_digits(w.substr(0, 2)) &&
      all_digits(w.substr(3, 2)) && all_digits(w.substr(6, 4)))
    return true;
  return w.size() == 11 && w[2] == '/' && w[6] == '/' && all_digits(w.substr(0, 2)) &&
         is_month(w.substr(3, 3)) && all_digits(w.substr(7, 4));
}

// The word that ends at `end` (letters, digits, / . -), and where it starts.
size_t word_start_before(std::string_view line, size_t end) {
  size_t start = end;
  while (start > 0 && (is_letter(line[start - 1]) || is_digit(line[start - 1]) || line[start - 1] == '/' ||
                       line[start - 1] == '.' || line[start - 1] == '-'))
    --start;
  return start;
}

size_t skip_blanks_back(std::string_view line, size_t end) {
  while (end > 0 && line[end - 1] == ' ') --end;
  return end;
}

// Where the stamp that ends right before a clock at `clock` starts, if a
// date stands there: an ISO, European or access-log date ("15/Jan/2024:"),
// a month and day ("Jan 15", "Mon Jan 15"), a day, month and year ("15 Jan
// 2024"), Android's "01-15" or a Kubernetes record's "I0115".
std::optional<size_t> stamp_start(std::string_view line, size_t clock) {
  if (clock == 0) return std::nullopt;
  const char sep = line[clock - 1];
  if (sep != ' ' && sep != 'T' && sep != ':') return std::nullopt;
  const size_t end = clock - 1;
  const size_t start = word_start_before(line, end);
  const std::string_view word = line.substr(start, end - start);
  if (is_date_word(word)) return start;
  if (sep != ' ' && sep != 'T') return std::nullopt;
  if (word.size() == 5 && word[2] == '-' && all_digits(word.substr(0, 2)) && all_digits(word.substr(3, 2)))
    return start;
  if (start == 0 && word.size() == 5 && std::strchr("IWEF", word[0]) != nullptr && all_digits(word.substr(1)))
    return start;
  if (sep != ' ') return std::nullopt;
  auto previous_word = [&](size_t before, size_t& word_begin) {
    const size_t stop = skip_blanks_back(line, before);
    if (stop == before) return std::string_view{};
    word_begin = word_start_before(line, stop);
    return line.substr(word_begin, stop - word_begin);
  };
  if (word.size() <= 2 && all_digits(word)) {
    size_t month_start = 0;
    if (is_month(previous_word(start, month_start))) return month_start;
  }
  if (word.size() == 4 && all_digits(word)) {
    size_t month_start = 0;
    size_t day_start = 0;
    if (is_month(previous_word(start, month_start))) {
      const std::string_view day = previous_word(month_start, day_start);
      if (day.size() <= 2 && all_digits(day)) return day_start;
    }
  }
  return std::nullopt;
}

// A stamp begins within the first 48 bytes of its line; its clock follows
// its date.
constexpr size_t kMaxStampStart = 48;
constexpr size_t kStampHeadBytes = kMaxStampStart + 24;

// "[    12.345678]": the seconds since boot of a kernel ring's line, at
// `at` (the line's start, or after syslog's "kernel:").
bool has_boot_clock(std::string_view line, size_t at = 0) {
  if (at >= line.size() || line[at] != '[') return false;
  size_t i = at + 1;
  while (i < line.size() && line[i] == ' ') ++i;
  const size_t digits = i;
  while (i < line.size() && is_digit(line[i])) ++i;
  if (i == digits || i >= line.size() || line[i] != '.') return false;
  const size_t fraction = ++i;
  while (i < line.size() && is_digit(line[i])) ++i;
  constexpr size_t kMicroseconds = 6;
  return i - fraction == kMicroseconds && i < line.size() && line[i] == ']';
}

constexpr std::string_view kLevelWords[] = {"error", "err",   "warn",   "warning",   "info",   "notice",
                                            "debug", "trace", "fatal",  "critical",  "crit",   "alert",
                                            "emerg", "panic", "severe", "emergency", "verbose"};

bool is_level_word(std::string_view word) {
  constexpr size_t kShortest = 3;
  constexpr size_t kLongest = 9;
  if (word.size() < kShortest || word.size() > kLongest) return false;
  return std::any_of(std::begin(kLevelWords), std::end(kLevelWords),
                     [&](std::string_view w) { return w[0] == lower(word[0]) && equals_caseless(word, w); });
}

// A level word soon after the stamp, where a log writes its level: a word
// of kLevelWords in any case that is the first word after the stamp
// ("10:23:45, Info"), or set off as a field ("[warn]", "level=error",
// "\"level\":\"info\"", "Error:"); or Android's one-letter level between
// blanks ("1234 E AndroidRuntime"). In prose after a stamp the same words
// are only words ("called the bank about the error").
bool has_level_after(std::string_view line, size_t from) {
  constexpr size_t kWindow = 64;
  const std::string_view window = line.substr(from, kWindow);
  bool first_word = true;
  for (size_t i = 0; i < window.size(); ++i) {
    if (!is_letter(window[i]) || (i > 0 && is_letter(window[i - 1]))) continue;
    size_t end = i;
    while (end < window.size() && is_letter(window[end])) ++end;
    const std::string_view word = window.substr(i, end - i);
    const char before = i > 0 ? window[i - 1] : ' ';
    const char after = end < window.size() ? window[end] : ' ';
    const bool set_off =
        std::strchr("[<(\"=|", before) != nullptr || std::strchr("]>)\":|", after) != nullptr;
    // Fractions of seconds, zones and ids written in letters ("Z", "UTC")
    // come before a level too.
    const bool stamp_part = word.size() <= 3 && std::all_of(word.begin(), word.end(),
                                                            [](char c) { return c >= 'A' && c <= 'Z'; });
    const bool level = (first_word || set_off) && is_level_word(word);
    const bool letter_level = word.size() == 1 && std::strchr("VDIWEF", word[0]) != nullptr && i > 0 &&
                              window[i - 1] == ' ' && end < window.size() && window[end] == ' ';
    if (level || letter_level) return true;
    if (!stamp_part) first_word = false;
    i = end;
  }
  return false;
}

// Besides a level, a log record names its source or its request: a
// process with its id ("sshd[2314]:"), as syslog writes it, or the request
// line of a web server's access log ("GET /index.html HTTP/1.1").
bool names_source_or_request(std::string_view line, size_t from) {
  constexpr size_t kWindow = 64;
  const std::string_view window = line.substr(from, kWindow);
  for (size_t open = window.find('['); open != std::string_view::npos; open = window.find('[', open + 1)) {
    if (has_boot_clock(window, open)) return true;
    if (open == 0 || !(is_letter(window[open - 1]) || is_digit(window[open - 1]))) continue;
    size_t i = open + 1;
    while (i < window.size() && is_digit(window[i])) ++i;
    if (i > open + 1 && window.substr(i, 2) == "]:") return true;
  }
  const size_t http = line.find(" HTTP/", from);
  if (http == std::string_view::npos) return false;
  constexpr std::string_view kMethods[] = {"\"GET ",  "\"POST ",  "\"PUT ",    "\"DELETE ",
                                           "\"HEAD ", "\"PATCH ", "\"OPTIONS "};
  return std::any_of(std::begin(kMethods), std::end(kMethods), [&](std::string_view m) {
    const size_t at = line.rfind(m, http);
    return at != std::string_view::npos && at >= from && line.find(' ', at + m.size()) == http;
  });
}

std::optional<size_t> boot_clock_end(std::string_view line) {
  if (has_boot_clock(line)) return line.find(']') + 1;
  return std::nullopt;
}

// Where the colon of the next clock ("dd:dd", ASCII digits) at or after
// `from` stands, or the text's size.
size_t next_clock_colon(std::string_view t, size_t from) {
  size_t colon = std::max<size_t>(from, 2);
  while (colon < t.size()) {
    const void* found = std::memchr(t.data() + colon, ':', t.size() - colon);
    if (found == nullptr) break;
    colon = static_cast<size_t>(static_cast<const char*>(found) - t.data());
    if (colon + 2 < t.size() && is_digit(t[colon - 2]) && is_digit(t[colon - 1]) && is_digit(t[colon + 1]) &&
        is_digit(t[colon + 2]))
      return colon;
    ++colon;
  }
  return t.size();
}

// A time stamp stands in the first bytes of the line; where it ends.
std::optional<size_t> stamp_end(std::string_view line) {
  if (std::optional<size_t> end = boot_clock_end(line)) return end;
  // The clock's colon lies within the first bytes; only colons are tried.
  const std::string_view head = line.substr(0, kStampHeadBytes);
  for (size_t colon = head.find(':', 2); colon != std::string_view::npos; colon = head.find(':', colon + 1)) {
    const size_t c = colon - 2;
    if (c + 5 > head.size() ||
        !(is_digit(line[c]) && is_digit(line[c + 1]) && is_digit(line[c + 3]) && is_digit(line[c + 4])))
      continue;
    if (c > 0 && is_digit(line[c - 1])) continue;
    const std::optional<size_t> start = stamp_start(line, c);
    if (start && *start <= kMaxStampStart) return c + 5;
  }
  return std::nullopt;
}

}  // namespace

namespace {

size_t indent_of(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  return i;
}

bool contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

// ":123" somewhere: a line number after a file name.
bool has_line_number(std::string_view s) {
  for (size_t at = s.find(':'); at != std::string_view::npos; at = s.find(':', at + 1))
    if (at + 1 < s.size() && is_digit(s[at + 1])) return true;
  return false;
}

bool may_begin_frame(char c) {
  return c == 'a' || c == 'F' || c == 'f' || c == '#' || c == 'g' || c == '/' || is_digit(c);
}

// One frame of a call stack as a language's runtime prints it, told first
// by the byte that begins it after the indent.
bool is_frame_line(std::string_view line) {
  const size_t indent = indent_of(line);
  const std::string_view rest = line.substr(indent);
  if (rest.empty()) return false;
  switch (rest[0]) {
    case 'a': {
      // "at pkg.Class.method(File.java:14)", "at Object.openSync (node:fs:601:3)",
      // "at /srv/app.js:3:20". The frame names a qualified method or a
      // file: a dot, a slash, "::" or a generated name's "<" or "$" in it;
      // "at Central Station (hall)" is a place.
      if (indent == 0 || rest.substr(0, 3) != "at ") return false;
      const std::string_view place = rest.substr(3);
      const size_t token_end = std::min(place.find_first_of(" ("), place.size());
      const std::string_view token = place.substr(0, token_end);
      const bool named = std::any_of(token.begin(), token.end(), is_letter) &&
                         token.find_first_of("./\\<$:") != std::string_view::npos;
      // "at App (App.jsx:12:15)": a plain function's name, and its file
      // with the line in the parentheses.
      const size_t open = place.find('(');
      const std::string_view located =
          open == std::string_view::npos ? std::string_view{} : place.substr(open);
      const bool in_file = std::any_of(token.begin(), token.end(), is_letter) && has_line_number(located) &&
                           located.find_first_of("./\\") != std::string_view::npos;
      return (named && (contains(place, "(") || has_line_number(token))) || in_file;
    }
    case 'F':
      // Python: File "/app/main.py", line 12, in <module>
      return indent > 0 && rest.substr(0, 6) == "File \"" && contains(rest, "\", line ");
    case 'f': {
      // Ruby: "from app/controllers/users_controller.rb:5:in `show'"
      if (indent == 0 || rest.substr(0, 5) != "from ") return false;
      const size_t in = rest.find(":in ");
      return in != std::string_view::npos && is_digit(rest[in - 1]) && in + 4 < rest.size() &&
             (rest[in + 4] == '`' || rest[in + 4] == '\'');
    }
    case '#': {
      // PHP and gdb: #0 /var/www/index.php(2): require(), #1 {main}, #0  0x00007f... in f ()
      size_t i = 1;
      while (i < rest.size() && is_digit(rest[i])) ++i;
      const std::string_view after = rest.substr(i);
      return i > 1 && !after.empty() && after[0] == ' ' &&
             (contains(after, "/") || contains(after, "\\") || contains(after, "{main}") ||
              contains(after, "0x"));
    }
    case 'g':
      // Go: "goroutine 1 [running]:"
      return rest.substr(0, 10) == "goroutine " && rest.size() > 10 && is_digit(rest[10]);
    case '/':
      // Go's file lines of its frames, "\t/src/main.go:9 +0x1d"
      return indent > 0 && has_line_number(rest) && contains(rest, " +0x");
    default:
      break;
  }
  // Rust's backtrace: "  12: std::rt::lang_start"
  if (indent == 0 || !is_digit(rest[0])) return false;
  size_t i = 0;
  while (i < rest.size() && is_digit(rest[i])) ++i;
  return rest.substr(i, 2) == ": " && contains(rest.substr(i), "::");
}

// The line that names what was thrown or why the program stopped.
bool is_exception_line(std::string_view line) {
  constexpr std::string_view kMarks[] = {"Exception",   "Error:",       "Error(",     "Error)",   "panic:",
                                         "Fatal error", "Stack trace:", "Caused by:", "Unhandled"};
  return std::any_of(std::begin(kMarks), std::end(kMarks),
                     [&](std::string_view m) { return contains(line, m); });
}

// The line that starts at `start`, up to its line feed, a carriage return
// before that dropped.
std::string_view line_at(std::string_view t, size_t start) {
  const size_t stop = next_line_feed(t, start);
  std::string_view line = t.substr(start, stop - start);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// A byte that may begin a frame's line (an indent, "#", "goroutine") or a
// kernel ring's stamp ("[").
constexpr std::array<bool, 256> kMarksLine = [] {
  std::array<bool, 256> set{};
  for (char c : std::string_view(" \t#g[")) set[static_cast<unsigned char>(c)] = true;
  return set;
}();
bool marks_line(char c) { return kMarksLine[static_cast<unsigned char>(c)]; }

// Calls visit(start) with the start of each line that a marking byte
// begins, and returns the number of lines. Sixteen bytes at a time where
// the machine allows: most lines are looked at no further.
template <class Visit>
size_t for_each_marked_line(std::string_view t, Visit&& visit) {
  size_t lines = 1;
  if (!t.empty() && marks_line(t[0])) visit(size_t{0});
  size_t i = 0;
#ifdef __SSE2__
  constexpr size_t kBlock = 16;
  // The line feeds are counted per byte place (a match compares as -1) and
  // summed before a counter can pass 255: the baseline instruction set has
  // no bit count, which a call per block made up for.
  constexpr size_t kMostBlocks = 255;
  const __m128i feed = _mm_set1_epi8('\n');
  while (i + kBlock + 1 <= t.size()) {
    __m128i counts = _mm_setzero_si128();
    for (size_t blocks = 0; blocks < kMostBlocks && i + kBlock + 1 <= t.size(); ++blocks, i += kBlock) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.data() + i));
      const __m128i at_feed = _mm_cmpeq_epi8(bytes, feed);
      counts = _mm_sub_epi8(counts, at_feed);
      // A block holds a line feed or two: the byte after each is looked up,
      // which costs less than comparing the next sixteen with every mark.
      for (auto feeds = static_cast<unsigned>(_mm_movemask_epi8(at_feed)); feeds != 0; feeds &= feeds - 1) {
        const size_t start = i + static_cast<size_t>(__builtin_ctz(feeds)) + 1;
        if (marks_line(t[start])) visit(start);
      }
    }
    const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
    lines += static_cast<size_t>(_mm_cvtsi128_si32(sums)) + static_cast<size_t>(_mm_extract_epi16(sums, 4));
  }
#endif
  for (; i < t.size(); ++i) {
    if (t[i] != '\n') continue;
    ++lines;
    if (i + 1 < t.size() && marks_line(t[i + 1])) visit(i + 1);
  }
  return lines;
}

// Where the blanks and tabs from `from` end: sixteen bytes at a time, as
// code indented by many levels has every line begin with a long run.
size_t indent_end(std::string_view t, size_t from) {
#ifdef __SSE2__
  constexpr size_t kBlock = 16;
  const __m128i blanks = _mm_set1_epi8(' ');
  const __m128i tabs = _mm_set1_epi8('\t');
  for (; from + kBlock <= t.size(); from += kBlock) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.data() + from));
    const auto indent = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, blanks), _mm_cmpeq_epi8(bytes, tabs))));
    if (indent != 0xFFFFu) return from + static_cast<size_t>(__builtin_ctz(~indent));
  }
#endif
  while (from < t.size() && (t[from] == ' ' || t[from] == '\t')) ++from;
  return from;
}

// Whether a clock's colon stands among the line's first bytes (its digits
// may follow them).
bool has_clock_near_start(std::string_view line) {
  constexpr size_t kClockDigitsAfter = 2;
  const std::string_view head = line.substr(0, kStampHeadBytes + kClockDigitsAfter);
  return next_clock_colon(head, 0) < std::min(line.size(), kStampHeadBytes);
}

// Where the line that holds a place starts, asked of places in order: the
// line feeds are found going forward from the last place asked, so each
// byte is read once however many clocks a long line holds (a database
// dump's rows hold a stamp in every record).
class LineStarts {
 public:
  explicit LineStarts(std::string_view t) : t_(t) {}
  size_t of(size_t at) {
    while (known_to_ < at) {
      const void* feed = std::memchr(t_.data() + known_to_, '\n', at - known_to_);
      if (feed == nullptr) break;
      start_ = static_cast<size_t>(static_cast<const char*>(feed) - t_.data()) + 1;
      known_to_ = start_;
    }
    known_to_ = std::max(known_to_, at);
    return start_;
  }

 private:
  std::string_view t_;
  size_t start_ = 0;     // the start of the line that holds known_to_
  size_t known_to_ = 0;  // the lines are known up to here
};

}  // namespace

LogLines log_lines(std::string_view t, bool clocks) {
  constexpr size_t kMinFrames = 2;
  LogLines out;
  size_t frames = 0;
  auto count_stamp = [&](std::string_view line, size_t end) {
    ++out.stamped;
    // Kubernetes' records begin with their level's letter.
    const bool klog =
        line.size() > 5 && std::strchr("IWEF", line[0]) != nullptr && all_digits(line.substr(1, 4));
    if (!out.leveled &&
        (klog || has_boot_clock(line) || has_level_after(line, end) || names_source_or_request(line, end)))
      out.leveled = true;
  };
  // The lines that may hold a frame, or a kernel ring's stamp without a
  // clock near their start (a line with one is read below).
  out.lines = for_each_marked_line(t, [&](size_t start) {
    if (t[start] == '[') {
      const std::string_view line = line_at(t, start);
      if (clocks && has_clock_near_start(line)) return;
      if (std::optional<size_t> end = boot_clock_end(line)) count_stamp(line, *end);
      return;
    }
    // A frame's first byte after the indent is one of those the frames
    // begin with; the line's end is found only then.
    const size_t first = indent_end(t, start);
    if (first < t.size() && may_begin_frame(t[first]) && is_frame_line(line_at(t, start))) ++frames;
  });
  // The lines with a clock's colon among their first bytes: each colon of
  // the text is looked at once, each such line read once.
  LineStarts line_starts(t);
  for (size_t clock = clocks ? next_clock_colon(t, 0) : t.size(); clock < t.size();) {
    const size_t start = line_starts.of(clock);
    if (clock - start >= kStampHeadBytes) {
      clock = next_clock_colon(t, clock + 1);
      continue;
    }
    const std::string_view line = line_at(t, start);
    if (clock < start + line.size()) {
      if (std::optional<size_t> end = stamp_end(line)) count_stamp(line, *end);
    }
    clock = next_clock_colon(t, start + line.size() + 1);
  }
  // One frame needs the line of what was thrown beside it.
  if (frames >= kMinFrames) {
    out.stack_trace = true;
  } else if (frames == 1) {
    for_each_line(t, [&](std::string_view line) {
      out.stack_trace = !is_frame_line(line) && is_exception_line(line);
      return !out.stack_trace;
    });
  }
  return out;
}

bool is_stack_trace(std::string_view t) { return log_lines(t).stack_trace; }

namespace {

// A record is one line; a longer one is a document.
constexpr size_t kMaxRecordBytes = 4096;

bool is_one_line_object(std::string_view line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  return line.size() >= 2 && line.size() <= kMaxRecordBytes && line.front() == '{' && line.back() == '}';
}

}  // namespace

// Every line (blank ones aside) has the shape of a one-line object; then
// each is read as JSON.
JsonRecords json_records(std::string_view t) {
  JsonRecords records;
  if (t.empty() || t.front() != '{') return records;
  bool shaped = true;
  for_each_line(t, [&](std::string_view line) {
    if (line.find_first_not_of(" \t") == std::string_view::npos) return true;
    ++records.lines;
    shaped = is_one_line_object(line);
    return shaped;
  });
  if (!shaped) return records;
  bool json = true;
  for_each_line(t, [&](std::string_view line) {
    if (line.find_first_not_of(" \t") == std::string_view::npos) return true;
    json = is_json_text(line);
    return json;
  });
  records.every_line_an_object = json;
  return records;
}

namespace {

constexpr std::string_view kTimeKeys[] = {"time", "ts",      "timestamp", "@timestamp", "datetime",
                                          "@t",   "logtime", "eventtime", "time_local"};
constexpr std::string_view kLevelKeys[] = {"level",     "lvl", "severity", "loglevel",  "log.level",
                                           "levelname", "@l",  "@level",   "level_name"};
constexpr std::string_view kMessageKeys[] = {"msg", "message", "@m", "@message"};

bool key_in(std::string_view key, const std::string_view* begin, const std::string_view* end) {
  return std::any_of(begin, end, [&](std::string_view k) { return equals_caseless(key, k); });
}

}  // namespace

bool is_json_lines(std::string_view t) { return is_json_lines(json_records(t)); }

bool is_json_lines(const JsonRecords& records) {
  constexpr size_t kMinLines = 2;
  return records.every_line_an_object && records.lines >= kMinLines;
}

bool is_json_log(std::string_view t) { return is_json_log(t, json_records(t)); }

bool is_json_log(std::string_view t, const JsonRecords& records) {
  if (!records.every_line_an_object || records.lines == 0) return false;
  // The members of the first record: strings that follow "{" or "," at
  // the object's own level are its keys.
  const std::string_view first = t.substr(0, std::min(t.find('\n'), t.size()));
  bool time = false;
  bool level_or_message = false;
  size_t depth = 0;
  bool expect_key = false;
  for (size_t i = 0; i < first.size(); ++i) {
    const char c = first[i];
    if (c == '"') {
      size_t j = i + 1;
      while (j < first.size() && first[j] != '"') j += first[j] == '\\' ? 2 : 1;
      if (depth == 1 && expect_key) {
        const std::string_view key = first.substr(i + 1, j - i - 1);
        time = time || key_in(key, std::begin(kTimeKeys), std::end(kTimeKeys));
        level_or_message = level_or_message || key_in(key, std::begin(kLevelKeys), std::end(kLevelKeys)) ||
                           key_in(key, std::begin(kMessageKeys), std::end(kMessageKeys));
        expect_key = false;
      }
      i = j;
    } else if (c == '{' || c == '[') {
      ++depth;
      expect_key = c == '{' && depth == 1;
    } else if (c == '}' || c == ']') {
      --depth;
    } else if (c == ',' && depth == 1) {
      expect_key = true;
    }
  }
  return time && level_or_message;
}

}  // namespace fenx
