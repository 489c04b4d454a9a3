#include "extraction/html_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "extraction/html_parse.h"
#include "extraction/tidy_text.h"
#include "extraction/utf8_scan.h"

namespace fenx {

namespace {

// Elements whose content a reader never sees as text: code, styles, inert
// templates, fallbacks for browsers without scripts, frames or plug-ins.
constexpr auto kHiddenTags =
    std::to_array<GumboTag>({GUMBO_TAG_SCRIPT, GUMBO_TAG_STYLE, GUMBO_TAG_TEMPLATE, GUMBO_TAG_NOSCRIPT,
                             GUMBO_TAG_NOEMBED, GUMBO_TAG_NOFRAMES, GUMBO_TAG_IFRAME});

// Elements that a browser lays out as blocks of their own: their text
// stands on lines of its own, as it does on the screen.
constexpr auto kBlockTags = std::to_array<GumboTag>(
    {GUMBO_TAG_ADDRESS,  GUMBO_TAG_ARTICLE,  GUMBO_TAG_ASIDE,    GUMBO_TAG_BLOCKQUOTE, GUMBO_TAG_BODY,
     GUMBO_TAG_BR,       GUMBO_TAG_CAPTION,  GUMBO_TAG_DD,       GUMBO_TAG_DETAILS,    GUMBO_TAG_DIV,
     GUMBO_TAG_DL,       GUMBO_TAG_DT,       GUMBO_TAG_FIELDSET, GUMBO_TAG_FIGCAPTION, GUMBO_TAG_FIGURE,
     GUMBO_TAG_FOOTER,   GUMBO_TAG_FORM,     GUMBO_TAG_H1,       GUMBO_TAG_H2,         GUMBO_TAG_H3,
     GUMBO_TAG_H4,       GUMBO_TAG_H5,       GUMBO_TAG_H6,       GUMBO_TAG_HEAD,       GUMBO_TAG_HEADER,
     GUMBO_TAG_HGROUP,   GUMBO_TAG_HR,       GUMBO_TAG_HTML,     GUMBO_TAG_LEGEND,     GUMBO_TAG_LI,
     GUMBO_TAG_MAIN,     GUMBO_TAG_MENU,     GUMBO_TAG_NAV,      GUMBO_TAG_OL,         GUMBO_TAG_OPTION,
     GUMBO_TAG_P,        GUMBO_TAG_PRE,      GUMBO_TAG_SECTION,  GUMBO_TAG_SUMMARY,    GUMBO_TAG_TABLE,
     GUMBO_TAG_TBODY,    GUMBO_TAG_TFOOT,    GUMBO_TAG_THEAD,    GUMBO_TAG_TITLE,      GUMBO_TAG_TR,
     GUMBO_TAG_UL,       GUMBO_TAG_TEXTAREA, GUMBO_TAG_CENTER,   GUMBO_TAG_LISTING,    GUMBO_TAG_XMP,
     GUMBO_TAG_PLAINTEXT});

// Table cells sit side by side: a blank keeps their texts apart.
constexpr auto kCellTags = std::to_array<GumboTag>({GUMBO_TAG_TD, GUMBO_TAG_TH});

// The page is parsed in growing prefixes, so that a long page whose first
// part already holds more text than is kept costs only that part, and a page
// crafted to slow the parser down still gives the text of its start; the
// last prefix bounds the work for a page of any size (text further on is not
// read). Each parse may allocate a multiple of its input and take processor
// time in proportion to it, well above what ordinary pages need.
constexpr auto kPrefixBytes =
    std::to_array<size_t>({16u * 1024, 256u * 1024, 1024u * 1024, 4u * 1024 * 1024});
// When even the first prefix is too much for the parser, shorter ones are
// tried, down to this.
constexpr size_t kSmallestPrefixBytes = 1024;
constexpr size_t kShrink = 4;
constexpr size_t kParseMemoryPerByte = 48;
constexpr size_t kParseMemoryBase = 16u * 1024 * 1024;
constexpr double kParseSecondsBase = 0.25;
constexpr double kParseSecondsPerMiB = 0.5;
// A prefix whose page text holds this many bytes that are not white space
// gives the whole capped text, with room to spare for the few bytes that a
// cut at the prefix's end can change (a word or an entity cut in two).
constexpr size_t kEnoughTextBytes = kExtractedTextCap + kExtractedTextCap / 4;

template <size_t N>
bool listed(const std::array<GumboTag, N>& table, GumboTag tag) {
  return std::find(table.begin(), table.end(), tag) != table.end();
}

bool is_hidden(const GumboNode& node) {
  if (node.type == GUMBO_NODE_TEMPLATE || node.type == GUMBO_NODE_COMMENT) return true;
  return node.type == GUMBO_NODE_ELEMENT && listed(kHiddenTags, node.v.element.tag);
}

// What an element puts around its text: a line break for a block, a blank
// after a table cell, nothing for the rest.
char separator_of(const GumboNode& node) {
  if (node.type != GUMBO_NODE_ELEMENT) return 0;
  if (listed(kBlockTags, node.v.element.tag)) return '\n';
  if (listed(kCellTags, node.v.element.tag)) return ' ';
  return 0;
}

// One block's edge makes one line break, however many blocks meet there.
void put_separator(std::string& text, char separator) {
  if (separator == 0 || (separator == '\n' && !text.empty() && text.back() == '\n')) return;
  text.push_back(separator);
}

// The text a reader sees, in document order, walked without recursion: a
// page may nest elements many thousands deep.
std::string page_text(const GumboNode* root) {
  struct Open {
    const GumboNode* node;
    unsigned next_child;
  };
  std::string text;
  std::vector<Open> open = {{root, 0}};
  while (!open.empty()) {
    Open& top = open.back();
    const GumboVector* children = top.node->type == GUMBO_NODE_DOCUMENT ? &top.node->v.document.children
                                                                        : &top.node->v.element.children;
    if (top.next_child == children->length) {
      put_separator(text, separator_of(*top.node));
      open.pop_back();
      continue;
    }
    const auto* child = static_cast<const GumboNode*>(children->data[top.next_child++]);
    switch (child->type) {
      case GUMBO_NODE_TEXT:
      case GUMBO_NODE_CDATA:
        text += child->v.text.text;
        break;
      case GUMBO_NODE_WHITESPACE:
        // White space at a block's edge is the markup's layout, not the
        // page's: a browser shows none of it, and kept it would put a blank
        // line between every two paragraphs.
        if (!text.empty() && text.back() != '\n') text += child->v.text.text;
        break;
      case GUMBO_NODE_ELEMENT:
        if (is_hidden(*child)) break;
        if (listed(kBlockTags, child->v.element.tag)) put_separator(text, '\n');
        open.push_back({child, 0});
        break;
      default:
        break;
    }
  }
  return text;
}

size_t visible_bytes(std::string_view text) {
  return static_cast<size_t>(std::count_if(
      text.begin(), text.end(), [](char c) { return c != ' ' && c != '\n' && c != '\t' && c != '\r'; }));
}

HtmlParseBudget budget_for(size_t bytes) {
  const double mib = static_cast<double>(bytes) / (1024.0 * 1024.0);
  return {kParseMemoryBase + kParseMemoryPerByte * bytes, kParseSecondsBase + kParseSecondsPerMiB * mib};
}

}  // namespace

std::optional<std::string> html_to_text(std::string_view html) {
  std::optional<std::string> text;
  size_t next_prefix = 0;
  size_t limit = kPrefixBytes[0];
  size_t failed_at = SIZE_MAX;  // the shortest prefix the parser gave up on
  for (;;) {
    // Cut at a character boundary: the parser would read a cut character as
    // a replacement character.
    std::string_view prefix = html.substr(0, utf8_floor(html, std::min(limit, html.size())));
    std::unique_ptr<HtmlTree> tree = parse_html(prefix, budget_for(prefix.size()));
    if (!tree) {
      // A page that the parser cannot finish within its budget keeps the
      // text of the last prefix that it could, or of a shorter start.
      if (text || limit <= kSmallestPrefixBytes) break;
      failed_at = limit;
      limit /= kShrink;
      continue;
    }
    text = page_text(tree->root());
    if (prefix.size() == html.size() || visible_bytes(*text) >= kEnoughTextBytes) break;
    while (next_prefix < kPrefixBytes.size() && kPrefixBytes[next_prefix] <= limit) ++next_prefix;
    if (next_prefix == kPrefixBytes.size() || kPrefixBytes[next_prefix] >= failed_at) break;
    limit = kPrefixBytes[next_prefix];
  }
  if (!text) return std::nullopt;
  return tidy_text(*text);
}

}  // namespace fenx
