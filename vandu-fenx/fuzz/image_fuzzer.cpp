// libFuzzer entry: image decoding of every format, layout conversion, EXIF and
// the image signals, as the image road uses them.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "extraction/mime_sniffer.h"
#include "image/image_decoder.h"
#include "image/pixel_layout.h"
#include "stage_a/image_signals.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto image = fenx::decode_image(bytes);
  if (image.ok()) {
    fenx::DecodedImage rgb = fenx::convert_layout(*image, fenx::PixelLayout::rgb8);
    if (rgb.pixels.size() != size_t{image->width} * image->height * 3) __builtin_trap();
    fenx::image_signals(bytes, image->width, image->height, fenx::sniff_mime(bytes));
  } else {
    fenx::image_signals(bytes, 0, 0, fenx::sniff_mime(bytes));
  }
  return 0;
}
