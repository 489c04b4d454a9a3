#include "extraction/pdf_text.h"

#include <climits>
#include <mutex>

#include "extraction/tidy_text.h"
#include "platform/dynamic_library.h"
#include "platform/process.h"

namespace fenx {

namespace {

// The PDF reader module, installed beside the executable.
constexpr const char* kPdfReaderModule = "libfenx-pdf.so";

// Text past this many bytes is more than the tidied text keeps, with room
// for the blanks and empty lines that tidying removes: later pages are not
// read.
constexpr size_t kEnoughRawText = 2 * kExtractedTextLimit;

struct PdfReader {
  int (*extract)(const char*, int, size_t, char**, size_t*) = nullptr;
  void (*release)(char*) = nullptr;
};

// Loaded on first use; a missing module reads every PDF as holding no text.
const PdfReader* pdf_reader() {
  static std::once_flag once;
  static PdfReader reader;
  static bool loaded = false;
  std::call_once(once, [] {
    auto lib = platform::DynamicLibrary::open(platform::executable_path().parent_path() / kPdfReaderModule);
    if (!lib.ok()) return;
    reader.extract = reinterpret_cast<decltype(reader.extract)>(lib->symbol("fenx_pdf_extract_start"));
    reader.release = reinterpret_cast<decltype(reader.release)>(lib->symbol("fenx_pdf_free"));
    loaded = reader.extract && reader.release;
  });
  return loaded ? &reader : nullptr;
}

}  // namespace

std::optional<std::string> pdf_text(std::string_view bytes) {
  if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX)) return std::nullopt;
  const PdfReader* reader = pdf_reader();
  if (!reader) return std::nullopt;
  char* raw = nullptr;
  size_t size = 0;
  if (reader->extract(bytes.data(), static_cast<int>(bytes.size()), kEnoughRawText, &raw, &size) != 0)
    return std::nullopt;
  std::string text(raw, size);
  reader->release(raw);
  return tidy_text(text);
}

bool pdf_reader_available() { return pdf_reader() != nullptr; }

}  // namespace fenx
