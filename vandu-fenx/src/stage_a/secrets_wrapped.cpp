#include "stage_a/secrets_wrapped.h"

#include <algorithm>
#include <string>
#include <string_view>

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
constexpr size_t kMinWrappedRun = 16;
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
// the line feeds sixteen bytes at a time.
Lines lines_of(std::string_view text) {
  Lines out;
  // Counted first: growing the list as the lines come copied it over and
  // over.
  out.lines.reserve(count_feeds(text) + 1);
  size_t start = 0;
  auto add = [&](size_t end) {
    const size_t content_end = end > start && text[end - 1] == '\r' ? end - 1 : end;
    out.lines.push_back({start, content_end});
    out.longest = std::max(out.longest, content_end - start);
    start = end + 1;
  };
  size_t i = 0;
#ifdef __SSE2__
  const __m128i feeds = _mm_set1_epi8('\n');
  for (; i + kBlock <= text.size(); i += kBlock) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
    for (auto bits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, feeds))); bits != 0;
         bits &= bits - 1)
      add(i + static_cast<size_t>(__builtin_ctz(bits)));
  }
#endif
  for (; i < text.size(); ++i) {
    if (text[i] == '\n') add(i);
  }
  add(text.size());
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
  // "name: value" or "name = value" on the next line starts a line of its
  // own.
  size_t sign = next_sign(text, next.start, after);
  if (sign < after && sign > next.start && sign + 1 < next.end && text[sign + 1] == ' ') return false;
  sign = after;
  while (sign < next.end && (text[sign] == ' ' || text[sign] == '\t')) ++sign;
  return !(sign < next.end && is_sign(text[sign]));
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

}  // namespace

void add_wrapped_secrets(const TextScan& scan, std::vector<SecretMatch>& found) {
  std::string_view text = scan.text();
  if (text.size() <= kMinWrapWidth || text.find('\n') == std::string_view::npos) return;
  const Lines split = lines_of(text);
  const std::vector<Line>& lines = split.lines;
  const size_t longest = split.longest;
  if (longest < kMinWrapWidth) return;
  const std::string_view trimmed = scan.trimmed();

  size_t i = 0;
  while (i + 1 < lines.size()) {
    if (!wraps_after(text, lines, i, longest)) {
      ++i;
      continue;
    }
    // Lines first..last joined, each break between them a wrap.
    const size_t first = i++;
    while (i + 1 < lines.size() && wraps_after(text, lines, i, longest)) ++i;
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
      const bool inside_another = std::any_of(found.begin(), found.end(), [&](const SecretMatch& f) {
        return f.start <= mapped.start && mapped.end <= f.end;
      });
      if (inside_another) continue;
      std::erase_if(found,
                    [&](const SecretMatch& f) { return mapped.start <= f.start && f.end <= mapped.end; });
      found.push_back(std::move(mapped));
    }
    ++i;
  }
}

}  // namespace fenx
