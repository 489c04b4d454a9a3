#pragma once
// Text of a PDF document held in memory.
#include <optional>
#include <string>
#include <string_view>

namespace fenx {

// The text of its pages, tidied; the pages after the text passes the cap are
// not read. Nothing when the document cannot be read, is
// encrypted, or holds no usable text (a scan without a text layer). Malformed
// input never ends the caller: the reader's failures all become nothing.
std::optional<std::string> pdf_text(std::string_view bytes);

// Whether the PDF reader module beside the executable was found and loaded.
// Without it every document reads as holding no text.
bool pdf_reader_available();

}  // namespace fenx
