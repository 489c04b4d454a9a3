// The PDF reader, built as a module of its own that fenx loads on the first
// PDF it meets: the PDF library and its dependencies then cost nothing at
// start-up for the many runs that never see a PDF.
#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Pages are read in order until the text holds `enough` bytes: the caller
// keeps only the start of a long document's text.
std::string extract_pages(const char* data, int size, size_t enough, bool& readable) {
  std::unique_ptr<poppler::document> document(poppler::document::load_from_raw_data(data, size));
  readable = document && !document->is_locked();
  std::string text;
  if (!readable) return text;
  const int pages = document->pages();
  for (int index = 0; index < pages && text.size() < enough; ++index) {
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

extern "C" {

// 0 with a malloc'ed UTF-8 text (free it with fenx_pdf_free), or -1 when the
// document cannot be read. The text is that of the first pages, up to the
// first page that brings it to `enough` bytes. Never throws and never writes
// to the streams.
__attribute__((visibility("default"))) int fenx_pdf_extract_start(const char* data, int size, size_t enough,
                                                                  char** text, size_t* text_size) {
  try {
    // The library reports every problem of a malformed file on standard
    // error by default; the streams belong to the program's results.
    poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr);
    bool readable = false;
    std::string all = extract_pages(data, size, enough, readable);
    if (!readable) return -1;
    char* out = static_cast<char*>(std::malloc(all.size() + 1));
    if (!out) return -1;
    std::memcpy(out, all.data(), all.size());
    out[all.size()] = '\0';
    *text = out;
    *text_size = all.size();
    return 0;
  } catch (...) {
    return -1;
  }
}

__attribute__((visibility("default"))) void fenx_pdf_free(char* text) { std::free(text); }
}
