#include "stage_a/secrets_wrapped.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "stage_a/secrets_sorted_runs.h"
#include "stage_a/secrets_values.h"
#include "stage_a/text_scan.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace fenx {

namespace {

// A wrapped line is at least this long: narrower lines are written so.
constexpr size_t kMinWrapWidth = 40;
// A wrapped line may fall short of the longest by a tenth: the extractor
// drops its indentation, a wide character takes two columns.
constexpr size_t kWrapShareTenths = 9;
constexpr size_t kTenths = 10;
// The token characters on both sides of a break: fewer are two words.
constexpr size_t kMinWrappedRun = 12;
// Bytes read at a time where SSE2 is there.
[[maybe_unused]] constexpr size_t kBlock = 16;

// Any byte but white space and control characters: a wrap cuts a quoted
// value as well as a bare one.
bool is_token_char(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return u > 0x20 && u != 0x7F;
}

// A line that ends with a statement's or a list item's separator ends
// there: SQL dumps end each statement with ";", JSON and CSV records end
// with ",". No token alphabet holds either, and a bare assigned value stops
// at them, so a run that goes on after one is a new line, not a wrap.
bool ends_statement(char c) { return c == ';' || c == ','; }

// "AZURE_TENANT_ID=…" or "API_KEY:…": a line that starts with an
// environment variable's name and its sign starts a line of its own, also
// with no blank after the sign. A wrapped token holds "=" only as its
// padding at the end.
bool starts_with_variable(std::string_view run) {
  constexpr size_t kMinName = 3;
  size_t k = 0;
  if (run.empty() || run[0] < 'A' || run[0] > 'Z') return false;
  while (k < run.size() &&
         ((run[k] >= 'A' && run[k] <= 'Z') || (run[k] >= '0' && run[k] <= '9') || run[k] == '_'))
    ++k;
  return k >= kMinName && k + 1 < run.size() && (run[k] == '=' || run[k] == ':') && run[k + 1] != '=';
}

// "2024-03-19T20:34:12Z INFO …", "2024-03-19 20:34:12,123 …": a line that
// starts with a date in the order logs write it starts an entry of its own.
// No token's piece is four digits, a hyphen, two digits, a hyphen and two
// digits; a log whose lines are of one width would otherwise be joined and
// searched again whole.
bool starts_with_date(std::string_view run) {
  constexpr std::string_view kShape = "dddd-dd-dd";
  if (run.size() < kShape.size()) return false;
  for (size_t i = 0; i < kShape.size(); ++i) {
    const bool digit = run[i] >= '0' && run[i] <= '9';
    if (kShape[i] == 'd' ? !digit : run[i] != kShape[i]) return false;
  }
  return true;
}

struct Line {
  size_t start = 0;
  size_t end = 0;  // before "\r\n" or "\n"
};

struct Lines {
  std::vector<Line> lines;
  size_t longest = 0;
};

// The line feeds of a text, sixteen bytes at a time: each block adds one to
// a byte's counter per line feed in its place (a match compares as -1), and
// the counters are summed before any can pass 255. No bit count is needed,
// which the baseline instruction set makes a call per block.
size_t count_feeds(std::string_view text) {
  size_t feeds = 0;
  size_t i = 0;
#ifdef __SSE2__
  constexpr size_t kMostBlocks = 255;
  const __m128i lf = _mm_set1_epi8('\n');
  while (i + kBlock <= text.size()) {
    __m128i counts = _mm_setzero_si128();
    for (size_t blocks = 0; blocks < kMostBlocks && i + kBlock <= text.size(); ++blocks, i += kBlock) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
      counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(bytes, lf));
    }
    const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
    feeds += static_cast<size_t>(_mm_cvtsi128_si32(sums)) + static_cast<size_t>(_mm_extract_epi16(sums, 4));
  }
#endif
  for (; i < text.size(); ++i) feeds += text[i] == '\n' ? 1 : 0;
  return feeds;
}

// The lines of a text and the length of the longest, in one pass that finds
// the line feeds sixteen bytes at a time. The list is counted first and
// filled in place: growing it as the lines came, a call per line, cost
// more than finding them.
Lines lines_of(std::string_view text) {
  Lines out;
  out.lines.resize(count_feeds(text) + 1);
  Line* line = out.lines.data();
  size_t start = 0;
  size_t longest = 0;
  const auto close_at = [&](size_t end) __attribute__((always_inline)) {
    const size_t content_end = end > start && text[end - 1] == '\r' ? end - 1 : end;
    *line++ = Line{start, content_end};
    longest = std::max(longest, content_end - start);
    start = end + 1;
  };
  size_t i = 0;
#ifdef __SSE2__
  const __m128i feeds = _mm_set1_epi8('\n');
  for (; i + kBlock <= text.size(); i += kBlock) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
    for (auto bits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, feeds))); bits != 0;
         bits &= bits - 1)
      close_at(i + static_cast<size_t>(__builtin_ctz(bits)));
  }
#endif
  for (; i < text.size(); ++i) {
    if (text[i] == '\n') close_at(i);
  }
  close_at(text.size());
  out.longest = longest;
  return out;
}

// Where the run of token characters from `from` ends, before `end` at the
// latest, sixteen bytes at a time: a wrapped line is one run.
size_t token_run_end(std::string_view text, size_t from, size_t end) {
  size_t i = from;
#ifdef __SSE2__
  const __m128i blanks = _mm_set1_epi8(' ');
  const __m128i deletes = _mm_set1_epi8(0x7F);
  for (; i + kBlock <= end; i += kBlock) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
    // A byte no greater than a blank is its own minimum with one.
    const __m128i stops =
        _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(bytes, blanks), bytes), _mm_cmpeq_epi8(bytes, deletes));
    const auto bits = static_cast<unsigned>(_mm_movemask_epi8(stops));
    if (bits != 0) return i + static_cast<size_t>(__builtin_ctz(bits));
  }
#endif
  while (i < end && is_token_char(text[i])) ++i;
  return i;
}

bool is_sign(char c) { return c == ':' || c == '='; }

// The first colon or equals sign from `from` on, before `end` at the latest.
size_t next_sign(std::string_view text, size_t from, size_t end) {
  size_t i = from;
#ifdef __SSE2__
  const __m128i colons = _mm_set1_epi8(':');
  const __m128i equals = _mm_set1_epi8('=');
  for (; i + kBlock <= end; i += kBlock) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
    const auto bits = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, colons), _mm_cmpeq_epi8(bytes, equals))));
    if (bits != 0) return i + static_cast<size_t>(__builtin_ctz(bits));
  }
#endif
  while (i < end && !is_sign(text[i])) ++i;
  return i;
}

// Letters alone, as words are written: lower case or capitalised, with a
// sentence's punctuation after them. Capitals alone are as likely a
// token's piece.
bool reads_as_word(std::string_view run) {
  auto is_punctuation = [](char c) {
    return c == '.' || c == ',' || c == ';' || c == ':' || c == '!' || c == '?';
  };
  while (!run.empty() && is_punctuation(run.back())) run.remove_suffix(1);
  if (run.empty()) return true;
  const auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
  const bool capital = run[0] >= 'A' && run[0] <= 'Z';
  return std::all_of(run.begin() + (capital ? 1 : 0), run.end(), lower) && !(capital && run.size() == 1);
}

// Whether the break after lines[i] is a wrap. The token characters before
// the break are counted only as far as a wrap needs them.
bool wraps_after(std::string_view text, const std::vector<Line>& lines, size_t i, size_t longest) {
  const Line& line = lines[i];
  const Line& next = lines[i + 1];
  const size_t length = line.end - line.start;
  if (length < kMinWrapWidth || length * kTenths < longest * kWrapShareTenths) return false;
  if (next.end == next.start || !is_token_char(text[line.end - 1]) || !is_token_char(text[next.start]) ||
      ends_statement(text[line.end - 1]))
    return false;
  size_t before = 0;
  while (before < kMinWrappedRun && before < length && is_token_char(text[line.end - 1 - before])) ++before;
  const size_t after = token_run_end(text, next.start, next.end);
  if (before + (after - next.start) < kMinWrappedRun) return false;
  // A word that starts a line of words is the text going on after a token
  // that filled the line; a line that is one short run may be the token's
  // last piece.
  if (after < next.end && reads_as_word(text.substr(next.start, after - next.start))) return false;
  // "name: value" or "name = value" on the next line starts a line of its
  // own.
  size_t sign = next_sign(text, next.start, after);
  if (sign < after && sign > next.start && sign + 1 < next.end && text[sign + 1] == ' ') return false;
  if (starts_with_variable(text.substr(next.start, after - next.start)) ||
      starts_with_date(text.substr(next.start, after - next.start)))
    return false;
  sign = after;
  while (sign < next.end && (text[sign] == ' ' || text[sign] == '\t')) ++sign;
  return !(sign < next.end && is_sign(text[sign]));
}

// "dbPassword", "ApiKey": words run together, each after the first
// capitalised.
bool is_camel_case(std::string_view name) {
  size_t i = 0;
  while (i < name.size()) {
    const size_t word = i;
    if (name[i] >= 'A' && name[i] <= 'Z') ++i;
    while (i < name.size() && ((name[i] >= 'a' && name[i] <= 'z') || (name[i] >= '0' && name[i] <= '9'))) ++i;
    if (i == word || (i - word == 1 && name[word] >= 'A' && name[word] <= 'Z')) return false;
  }
  return true;
}

// What stands before an assignment's sign: a short name in one letter case
// or of words ("PASS", "token", "AZURE_TENANT_ID", "dbPassword").
bool names_a_variable(std::string_view name) {
  constexpr size_t kMaxName = 32;
  if (name.empty() || name.size() > kMaxName ||
      !((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
    return false;
  if (!std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '.' || c == '-';
      }))
    return false;
  const bool upper = std::any_of(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
  const bool lower = std::any_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; });
  return !(upper && lower) || is_wordy(name) || is_camel_case(name);
}

// A part between "-", "_" and "." that mixes letter cases, or letters and
// digits ("iE0", "Vji5cPux", "3f9a8b"): a name's or a version's parts keep
// to one kind ("libbar", "2", "0").
bool has_generated_part(std::string_view run) {
  constexpr size_t kMinPart = 3;
  size_t start = 0;
  while (start < run.size()) {
    size_t end = start;
    while (end < run.size() && run[end] != '-' && run[end] != '_' && run[end] != '.') ++end;
    const std::string_view part = run.substr(start, end - start);
    const bool upper = std::any_of(part.begin(), part.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    const bool lower = std::any_of(part.begin(), part.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    const bool digit = std::any_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (part.size() >= kMinPart && ((upper && lower) || (digit && (upper || lower)))) return true;
    start = end + 1;
  }
  return false;
}

// The characters read back from a break for the run that ends its line.
constexpr size_t kMaxTailRead = 64;

// What a byte is to the runs that make up tokens and assigned values: of
// their alphabet, and which of the marks a line's first run is judged by.
enum ByteKind : uint8_t {
  kAlphabet = 1,   // letters, digits and - _ . + / = ~
  kGenerated = 2,  // a digit or a capital
  kSlash = 4,
  kEquals = 8,
};

constexpr std::array<uint8_t, 256> byte_kinds() {
  std::array<uint8_t, 256> kinds{};
  for (int c = 0; c < 256; ++c) {
    const bool digit = c >= '0' && c <= '9';
    const bool upper = c >= 'A' && c <= 'Z';
    const bool alphabet = digit || upper || (c >= 'a' && c <= 'z') || c == '_' || c == '-' || c == '.' ||
                          c == '+' || c == '/' || c == '=' || c == '~';
    kinds[static_cast<size_t>(c)] =
        static_cast<uint8_t>((alphabet ? kAlphabet : 0) | (digit || upper ? kGenerated : 0) |
                             (c == '/' ? kSlash : 0) | (c == '=' ? kEquals : 0));
  }
  return kinds;
}
constexpr std::array<uint8_t, 256> kByteKinds = byte_kinds();

uint8_t kind_of(char c) { return kByteKinds[static_cast<unsigned char>(c)]; }

bool is_token_alphabet(char c) { return (kind_of(c) & kAlphabet) != 0; }

// Where the run of token characters that ends lines[i] starts, read back no
// further than cuts_a_token reads: over the lines before it too, while each
// is the run alone and the break before it cuts a token.
size_t tail_run_start(std::string_view text, const std::vector<Line>& lines, const std::vector<bool>& breaks,
                      size_t i) {
  size_t k = i;
  size_t before = lines[k].end;
  size_t read = 0;
  while (true) {
    while (before > lines[k].start && read < kMaxTailRead && is_token_alphabet(text[before - 1])) {
      --before;
      ++read;
    }
    if (before != lines[k].start || k == 0 || !breaks[k - 1] || read >= kMaxTailRead) return before;
    --k;
    before = lines[k].end;
  }
}

// Whether the break after lines[i] cuts a token, whatever the lines'
// widths: a narrow column, a chat bubble or a table cell wraps a token at
// a width of its own. The line must end in a run that reads as a token's
// start (letters and digits, mixed in case or joined by "-", "_" or ".")
// and the next line go on, without a blank, with a run that reads as
// generated (a digit or a capital).
bool cuts_a_token(std::string_view text, const std::vector<Line>& lines, const std::vector<bool>& breaks,
                  size_t i) {
  constexpr size_t kMinTail = 8;
  constexpr size_t kMinHead = 6;
  const Line& line = lines[i];
  const Line& next = lines[i + 1];
  if (line.end == line.start || next.end - next.start < kMinHead) return false;
  if (!is_token_char(text[next.start]) || ends_statement(text[line.end - 1])) return false;
  // The next line's run first: most lines go on with a word or a name,
  // which settles the break without reading back.
  size_t after = next.start;
  uint8_t kinds = 0;
  for (uint8_t kind; after < next.end && ((kind = kind_of(text[after])) & kAlphabet) != 0; ++after)
    kinds |= kind;
  const std::string_view head = text.substr(next.start, after - next.start);
  if (head.size() < kMinHead || (kinds & kGenerated) == 0 || (kinds & kSlash) != 0) return false;
  // "name=value" or "name: value" starts a line of its own; a token holds
  // "=" only as its padding or between random parts. The token alphabet
  // holds no colon, so the run's first sign is its first "=".
  if ((kinds & kEquals) != 0) {
    const size_t sign = head.find('=');
    if (head.find_first_not_of('=', sign) != std::string_view::npos && names_a_variable(head.substr(0, sign)))
      return false;
  }
  if (!has_generated_part(head) || starts_with_date(head)) return false;
  const size_t tail_start = tail_run_start(text, lines, breaks, i);
  bool upper = false;
  bool lower = false;
  bool digit = false;
  bool joiner = false;
  size_t tail_chars = 0;
  // The run's last characters tell; a run carried over many wrapped lines
  // is not read again for each of them.
  for (size_t k = line.end; k > tail_start && tail_chars < kMaxTailRead; --k) {
    const char c = text[k - 1];
    if (c == '\n' || c == '\r') continue;
    if (c == '/') return false;
    ++tail_chars;
    upper = upper || (c >= 'A' && c <= 'Z');
    lower = lower || (c >= 'a' && c <= 'z');
    digit = digit || (c >= '0' && c <= '9');
    joiner = joiner || c == '-' || c == '_' || c == '.';
  }
  // Paths and lists of names and versions ("/usr/lib/x86_64-linux-gnu",
  // "libfoo-1.2.3") go on on the next line without being cut.
  const bool mixed = upper && lower;
  return tail_chars >= kMinTail && (upper || lower) && (digit ? mixed || joiner : mixed && joiner);
}

// Pieces of the original text that make up a joined text, in order.
struct Piece {
  size_t joined = 0;
  size_t original = 0;
  size_t size = 0;
};

// The pieces are in order of their place in the joined text, so the piece
// of an offset is found by halving: a joined run of many lines with many
// findings would otherwise cost their product.
size_t map_start(const std::vector<Piece>& pieces, size_t at) {
  auto p = std::upper_bound(pieces.begin(), pieces.end(), at, [](size_t value, const Piece& piece) {
    return value < piece.joined + piece.size;
  });
  if (p == pieces.end()) return pieces.back().original + pieces.back().size;
  return p->original + (at - p->joined);
}

size_t map_end(const std::vector<Piece>& pieces, size_t at) {
  auto p = std::lower_bound(pieces.begin(), pieces.end(), at, [](const Piece& piece, size_t value) {
    return piece.joined + piece.size < value;
  });
  if (p == pieces.end()) return pieces.back().original + pieces.back().size;
  return p->original + (at - std::min(at, p->joined));
}

constexpr std::string_view kPrivateKeyRow = "private_key_pem";
constexpr std::string_view kPuttyKeyRow = "putty_private_key";

// Puts the findings of the joined texts back into the text's findings, each
// in turn: one that lies inside an earlier finding adds nothing, one that
// holds earlier findings takes their place. The findings that remain keep
// their order, and the placed ones follow in the order placed.
//
// Comparing each placed finding with every finding would cost the product
// of their numbers, which a text of wrapped lines dense with assignments
// makes quadratic. Both questions are asked of the findings sorted by
// start instead: whether one starting at or before a finding reaches its
// end (the largest end of those, kept in a tree of prefix maxima; a
// finding once taken in counts even after it is dropped, since whatever
// dropped it holds all it held), and which of those starting inside it end
// inside it (a walk over the starts it covers).
void place_all(const std::vector<SecretMatch>& mapped, std::vector<SecretMatch>& found) {
  if (mapped.empty()) return;
  const size_t originals = found.size();
  const size_t n = originals + mapped.size();
  auto at = [&](size_t id) -> const SecretMatch& {
    return id < originals ? found[id] : mapped[id - originals];
  };
  // By start, then by id: the ids in their order, each row's findings in
  // order of position, sorted by merging those runs.
  struct Keyed {
    uint64_t start;
    size_t id;
  };
  std::vector<Keyed> keyed(n);
  for (size_t id = 0; id < n; ++id) keyed[id] = {at(id).start, id};
  merge_sorted_runs(keyed, [](const Keyed& a, const Keyed& b) { return a.start < b.start; });
  std::vector<size_t> place_of(n);
  for (size_t p = 0; p < n; ++p) place_of[keyed[p].id] = p;
  // Ends plus one, so that no finding (0) is told from one ending at 0.
  std::vector<uint64_t> reach(n + 1, 0);
  auto take_in = [&](size_t id) {
    for (size_t p = place_of[id] + 1; p <= n; p += p & (~p + 1))
      reach[p] = std::max(reach[p], at(id).end + 1);
  };
  auto reach_before = [&](size_t count) {
    uint64_t most = 0;
    for (size_t p = count; p > 0; p -= p & (~p + 1)) most = std::max(most, reach[p]);
    return most;
  };
  enum : uint8_t { kAbsent, kKept, kDropped };
  std::vector<uint8_t> state(n, kAbsent);
  for (size_t id = 0; id < originals; ++id) {
    state[id] = kKept;
    take_in(id);
  }
  auto first_starting_after = [&](uint64_t position) {
    return static_cast<size_t>(
        std::upper_bound(keyed.begin(), keyed.end(), position,
                         [](uint64_t value, const Keyed& k) { return value < k.start; }) -
        keyed.begin());
  };
  for (size_t id = originals; id < n; ++id) {
    const SecretMatch& m = at(id);
    if (reach_before(first_starting_after(m.start)) >= m.end + 1) continue;
    const auto from = std::lower_bound(keyed.begin(), keyed.end(), m.start,
                                       [](const Keyed& k, uint64_t value) { return k.start < value; });
    for (auto p = from; p != keyed.end() && p->start <= m.end; ++p) {
      if (state[p->id] == kKept && at(p->id).end <= m.end) state[p->id] = kDropped;
    }
    state[id] = kKept;
    take_in(id);
  }
  std::vector<SecretMatch> placed;
  placed.reserve(n);
  for (size_t id = 0; id < n; ++id) {
    if (state[id] == kKept) placed.push_back(at(id));
  }
  found.swap(placed);
}

// Whether the break after lines[i] cuts a token: by the lines' widths, or
// by what stands on either side of it.
std::vector<bool> token_breaks(std::string_view text, const std::vector<Line>& lines, size_t longest) {
  std::vector<bool> breaks(lines.size(), false);
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    // Both tests need a token character on each side of the break and no
    // separator before it (a cut token's last characters are of its
    // alphabet); most breaks of code and prose fail that at one look.
    const Line& line = lines[i];
    const Line& next = lines[i + 1];
    if (line.end == line.start || next.end == next.start || !is_token_char(text[line.end - 1]) ||
        !is_token_char(text[next.start]) || ends_statement(text[line.end - 1]))
      continue;
    breaks[i] = (longest >= kMinWrapWidth && wraps_after(text, lines, i, longest)) ||
                cuts_a_token(text, lines, breaks, i);
  }
  return breaks;
}

// Runs of lines that a break cuts a token between, each run joined and
// searched once.
void add_joined_runs(const TextScan& scan, const std::vector<Line>& lines, const std::vector<bool>& breaks,
                     std::vector<SecretMatch>& found) {
  std::string_view text = scan.text();
  const std::string_view trimmed = scan.trimmed();
  // The runs lie apart, so no finding of one can lie inside or hold one of
  // another: placing them all after the last run places each as in its turn.
  std::vector<SecretMatch> mapped_all;
  size_t i = 0;
  while (i + 1 < lines.size()) {
    if (!breaks[i]) {
      ++i;
      continue;
    }
    // Lines first..last joined, each break between them a wrap.
    const size_t first = i;
    while (i + 1 < lines.size() && breaks[i]) ++i;
    const size_t last = i;
    std::string joined;
    std::vector<Piece> pieces;
    for (size_t k = first; k <= last; ++k) {
      pieces.push_back({joined.size(), lines[k].start, lines[k].end - lines[k].start});
      joined.append(text.substr(lines[k].start, lines[k].end - lines[k].start));
    }
    const bool whole = lines[first].start <= static_cast<size_t>(trimmed.data() - text.data()) &&
                       lines[last].end >= static_cast<size_t>(trimmed.data() - text.data()) + trimmed.size();
    const TextScan part(joined, scan.fast_paths() ? PatternGates::used : PatternGates::skipped);
    // A finding may lie after a break that splits its key word
    // ("AccountKe" / "y=..."); one that the lines alone show is found again.
    for (const SecretMatch& m : find_secrets(part, whole)) {
      SecretMatch mapped = m;
      mapped.start = map_start(pieces, m.start);
      mapped.end = map_end(pieces, m.end);
      mapped_all.push_back(mapped);
    }
    ++i;
  }
  place_all(mapped_all, found);
}

// Where a finding that ends where lines[k] ends goes on to over the cut
// lines after it, each line's answer kept: every finding that reaches a
// line's end goes on alike from there, and a text of cut lines with a
// finding on each (a list of keys as long as the longest line) had each
// finding walk every line after it.
class BreakReach {
 public:
  BreakReach(std::string_view text, const std::vector<Line>& lines, const std::vector<bool>& breaks)
      : text_(text), lines_(lines), breaks_(breaks), reach_(lines.size(), kUnknown) {}

  uint64_t from(size_t k) {
    size_t j = k;
    uint64_t reach = kUnknown;
    while (reach == kUnknown) {
      if (reach_[j] != kUnknown) {
        reach = reach_[j];
        break;
      }
      if (j + 1 >= lines_.size() || !breaks_[j]) {
        reach = lines_[j].end;
        break;
      }
      const Line& next = lines_[j + 1];
      const size_t end = token_run_end(text_, next.start, next.end);
      // A word on the next line is the text going on, not the key.
      const std::string_view run = text_.substr(next.start, end - next.start);
      if (run.empty() || (end < next.end && reads_as_word(run))) {
        reach = lines_[j].end;
      } else if (end < next.end) {
        reach = end;
      } else {
        ++j;
      }
    }
    // Every line walked leads to the same end.
    for (size_t i = k; i <= j; ++i) reach_[i] = reach;
    return reach;
  }

 private:
  static constexpr uint64_t kUnknown = UINT64_MAX;
  std::string_view text_;
  const std::vector<Line>& lines_;
  const std::vector<bool>& breaks_;
  std::vector<uint64_t> reach_;
};

// A finding that ends where its line is cut goes on over the lines that
// the cut continues it on, as far as their run of token characters: a key
// whose first line a row found by what stands before it (a comment line,
// a key word) is masked whole.
void extend_over_breaks(std::string_view text, const std::vector<Line>& lines,
                        const std::vector<bool>& breaks, std::vector<SecretMatch>& found) {
  BreakReach reach(text, lines, breaks);
  for (SecretMatch& f : found) {
    // Blocks end where their own lines say.
    if (f.name == kPrivateKeyRow || f.name == kPuttyKeyRow) continue;
    auto line = std::upper_bound(lines.begin(), lines.end(), f.end,
                                 [](uint64_t at, const Line& l) { return at < l.start; });
    if (line == lines.begin()) continue;
    const size_t k = static_cast<size_t>(std::prev(line) - lines.begin());
    if (lines[k].end == f.end) f.end = reach.from(k);
  }
}

}  // namespace

void add_wrapped_secrets(const TextScan& scan, std::vector<SecretMatch>& found) {
  std::string_view text = scan.text();
  if (text.find('\n') == std::string_view::npos) return;
  const Lines split = lines_of(text);
  const std::vector<Line>& lines = split.lines;
  const std::vector<bool> breaks = token_breaks(text, lines, split.longest);
  if (std::none_of(breaks.begin(), breaks.end(), [](bool b) { return b; })) return;
  add_joined_runs(scan, lines, breaks, found);
  extend_over_breaks(text, lines, breaks, found);
}

}  // namespace fenx
