#include "extraction/pdf_text.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include <climits>
#include <memory>
#include <mutex>

#include "extraction/tidy_text.h"

namespace fenx {

namespace {

// The PDF library reports every problem of a malformed file on standard error
// by default; standard output and error belong to the program's results.
void silence_pdf_library() {
  static std::once_flag once;
  std::call_once(once, [] { poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr); });
}

std::optional<std::string> extract_all_pages(std::string_view bytes) {
  std::unique_ptr<poppler::document> document(
      poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size())));
  if (!document || document->is_locked()) return std::nullopt;
  std::string text;
  const int pages = document->pages();
  for (int index = 0; index < pages; ++index) {
    std::unique_ptr<poppler::page> page(document->create_page(index));
    if (!page) continue;
    // Reading order, the layout a person reads the page in.
    poppler::byte_array utf8 =
        page->text(poppler::rectf(), poppler::page::non_raw_non_physical_layout).to_utf8();
    text.append(utf8.data(), utf8.size());
    text.push_back('\n');
  }
  return text;
}

}  // namespace

std::optional<std::string> pdf_text(std::string_view bytes) {
  if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX)) return std::nullopt;
  silence_pdf_library();
  std::optional<std::string> raw;
  try {
    raw = extract_all_pages(bytes);
  } catch (...) {
    // Out of memory or any other failure inside the reader counts as no text.
    return std::nullopt;
  }
  if (!raw) return std::nullopt;
  return tidy_text(*raw);
}

}  // namespace fenx
