#pragma once
// Images with real rendered text for the OCR tests, made at test time: a
// one-page PDF with the lines in Helvetica, rasterised by pdftoppm (Debian's
// poppler-utils) into a PNG.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../../fixtures/document_fixtures.h"
#include "image/image_decoder.h"
#include "platform/files.h"
#include "run_program.h"
#include "temp_dir.h"

namespace fenx::testing {

struct TextPage {
  std::vector<std::string> lines;  // plain ASCII without parentheses or backslashes
  int width_pt = 400;
  int height_pt = 200;
  int font_pt = 24;
};

inline std::string text_page_pdf(const TextPage& page) {
  const int leading = page.font_pt + page.font_pt / 4;
  std::string content = "BT /F1 " + std::to_string(page.font_pt) + " Tf " + std::to_string(leading) +
                        " TL 30 " + std::to_string(page.height_pt - 30 - page.font_pt) + " Td";
  for (const std::string& line : page.lines) content += " (" + line + ") Tj T*";
  content += " ET";
  const std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(page.width_pt) + " " +
          std::to_string(page.height_pt) + "] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
  };
  return fixtures::assemble_pdf(objects, "%PDF-1.4\n");
}

// The page as PNG bytes, rendered at `dpi` into the given folder.
inline std::string render_text_png(const testsupport::TempDir& dir, const TextPage& page, int dpi = 100) {
  const auto pdf = dir.write("page.pdf", text_page_pdf(page));
  testsupport::ProgramRun run;
  run.executable = PDFTOPPM_EXE;
  run.args = {"-png", "-r", std::to_string(dpi), "-singlefile", pdf.string(), (dir.path() / "page").string()};
  run.feed_stdin = false;
  const auto done = testsupport::run_program(run);
  EXPECT_EQ(done.status, 0) << done.err;
  auto bytes = read_file_bytes(dir.path() / "page.png");
  EXPECT_TRUE(bytes.ok()) << (bytes.ok() ? "" : bytes.error());
  return bytes.ok() ? *bytes : std::string();
}

inline DecodedImage render_text_image(const testsupport::TempDir& dir, const TextPage& page, int dpi = 100) {
  auto decoded = decode_image(render_text_png(dir, page, dpi));
  EXPECT_TRUE(decoded.ok()) << (decoded.ok() ? "" : decoded.error());
  return decoded.ok() ? std::move(*decoded) : DecodedImage{};
}

// The receipt-like page most OCR tests read.
inline TextPage receipt_page() {
  return TextPage{{"Subtotal 12.50", "Total 13.10", "Thank you for shopping"}};
}

// A white image with nothing on it.
inline DecodedImage blank_image(uint32_t width, uint32_t height) {
  DecodedImage image;
  image.width = width;
  image.height = height;
  image.layout = PixelLayout::rgb8;
  image.pixels.assign(static_cast<size_t>(width) * height * 3, 255);
  return image;
}

}  // namespace fenx::testing
