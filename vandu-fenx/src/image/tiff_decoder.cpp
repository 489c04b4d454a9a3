/*
 * Decodes a TIFF held in memory through libtiff into rgba8 pixels. MemoryFile and the read, seek
 * and size callbacks let the library read the caller's bytes as a read-only file; libtiff's own
 * RGBA reader does the colour conversion, and its packed pixels are split into bytes here.
 */
#include <tiffio.h>

#include <cstring>
#include <memory>
#include <mutex>

#include "image/format_decoders.h"

namespace fenx {

namespace {

// The library reads through these callbacks straight from the caller's bytes.
struct MemoryFile {
  std::string_view bytes;
  toff_t position = 0;
};

tmsize_t read_proc(thandle_t handle, void* buffer, tmsize_t size) {
  auto* file = static_cast<MemoryFile*>(handle);
  // Reading at or past the end gives zero bytes; a read near the end is clamped to what remains.
  if (size <= 0 || file->position >= file->bytes.size()) return 0;
  size_t count = std::min<size_t>(static_cast<size_t>(size), file->bytes.size() - file->position);
  std::memcpy(buffer, file->bytes.data() + file->position, count);
  file->position += count;
  return static_cast<tmsize_t>(count);
}

tmsize_t write_proc(thandle_t, void*, tmsize_t) { return 0; }

toff_t seek_proc(thandle_t handle, toff_t offset, int whence) {
  auto* file = static_cast<MemoryFile*>(handle);
  // Any other whence counts from the start; the position is not limited to the size, and reads
  // past it return nothing.
  toff_t base = whence == SEEK_CUR ? file->position : whence == SEEK_END ? file->bytes.size() : 0;
  file->position = base + offset;
  return file->position;
}

int close_proc(thandle_t) { return 0; }
toff_t size_proc(thandle_t handle) { return static_cast<MemoryFile*>(handle)->bytes.size(); }
int map_proc(thandle_t, void**, toff_t*) { return 0; }
void unmap_proc(thandle_t, void*, toff_t) {}

// The library prints warnings and errors of damaged files on standard error,
// which carries only the program's own messages.
void silence_tiff_library() {
  // call_once sets the handlers a single time even under concurrent decodes.
  static std::once_flag once;
  std::call_once(once, [] {
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
  });
}

}  // namespace

std::optional<DecodedImage> decode_tiff(std::string_view bytes) {
  silence_tiff_library();
  MemoryFile file{bytes, 0};
  // file is declared first, so TIFFClose runs before the MemoryFile it reads from goes away.
  std::unique_ptr<TIFF, decltype(&TIFFClose)> tiff(
      TIFFClientOpen("memory", "rm", &file, read_proc, write_proc, seek_proc, close_proc, size_proc, map_proc,
                     unmap_proc),
      &TIFFClose);
  if (!tiff) return std::nullopt;
  uint32_t width = 0;
  uint32_t height = 0;
  if (!TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width) ||
      !TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height)) {
    return std::nullopt;
  }
  // Four bytes a pixel, as the raster below holds, checked before anything is allocated.
  if (!decoded_size_acceptable(width, height, 4, 1)) return std::nullopt;
  char message[1024] = {0};
  if (!TIFFRGBAImageOK(tiff.get(), message)) return std::nullopt;
  std::vector<uint32_t> raster(size_t{width} * height);
  // ORIENTATION_TOPLEFT puts the first row at the top whatever the file's orientation.
  if (!TIFFReadRGBAImageOriented(tiff.get(), width, height, raster.data(), ORIENTATION_TOPLEFT, 0)) {
    return std::nullopt;
  }
  DecodedImage image;
  image.width = width;
  image.height = height;
  image.layout = PixelLayout::rgba8;
  image.pixels.resize(raster.size() * 4);
  for (size_t i = 0; i < raster.size(); ++i) {
    uint32_t p = raster[i];
    image.pixels[4 * i] = static_cast<uint8_t>(TIFFGetR(p));
    image.pixels[4 * i + 1] = static_cast<uint8_t>(TIFFGetG(p));
    image.pixels[4 * i + 2] = static_cast<uint8_t>(TIFFGetB(p));
    image.pixels[4 * i + 3] = static_cast<uint8_t>(TIFFGetA(p));
  }
  return image;
}

}  // namespace fenx
