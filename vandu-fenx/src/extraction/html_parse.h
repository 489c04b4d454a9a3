#pragma once
// An HTML5 parse (the standard's tokenizer and tree builder) held to a
// memory and processor-time budget. The parser's tree construction slows
// down with the depth of open elements, so a crafted page of a few hundred
// kilobytes could otherwise keep it busy for minutes or fill memory with
// reconstructed elements; past its budget the parse is abandoned.
#include <gumbo.h>

#include <cstddef>
#include <memory>
#include <string_view>

namespace fenx {

struct HtmlParseBudget {
  size_t max_bytes = 0;        // memory the parse may allocate, all told
  double max_cpu_seconds = 0;  // processor time of the calling thread
};

// The document tree and the memory it lives in, released together.
class HtmlTree {
 public:
  HtmlTree(HtmlTree&&) noexcept;
  HtmlTree& operator=(HtmlTree&&) noexcept;
  ~HtmlTree();
  const GumboNode* root() const;

  struct Arena;

 private:
  friend std::unique_ptr<HtmlTree> parse_html(std::string_view html, const HtmlParseBudget& budget);
  HtmlTree(std::unique_ptr<Arena> arena, GumboOutput* output);
  std::unique_ptr<Arena> arena_;
  GumboOutput* output_ = nullptr;
};

// The parsed page, or nothing when the parse went over its budget.
std::unique_ptr<HtmlTree> parse_html(std::string_view html, const HtmlParseBudget& budget);

}  // namespace fenx
