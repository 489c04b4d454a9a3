/*
 * Decodes WebP bytes into a DecodedImage. A still image is decoded in one call, as RGB or as RGBA
 * depending on whether it has alpha. An animation goes through the animation decoder, which
 * returns its first frame composed onto the canvas as RGBA. In both paths the size is checked with
 * decoded_size_acceptable before any pixels are decoded. The pixels are copied into the image's
 * own buffer, so no library memory outlives the call.
 */
#include <webp/decode.h>
#include <webp/demux.h>

#include <memory>

#include "image/format_decoders.h"

namespace fenx {

namespace {

// An animation is decoded through the demuxer, which composes its first
// frame onto the canvas.
std::optional<DecodedImage> first_animation_frame(std::string_view bytes) {
  WebPData data{reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options)) return std::nullopt;
  options.color_mode = MODE_RGBA;
  std::unique_ptr<WebPAnimDecoder, decltype(&WebPAnimDecoderDelete)> decoder(
      WebPAnimDecoderNew(&data, &options), &WebPAnimDecoderDelete);
  if (!decoder) return std::nullopt;
  WebPAnimInfo info;
  if (!WebPAnimDecoderGetInfo(decoder.get(), &info)) return std::nullopt;
  // The canvas size is checked at four channels before any frame is decoded.
  if (!decoded_size_acceptable(info.canvas_width, info.canvas_height, 4, 1)) return std::nullopt;
  uint8_t* frame = nullptr;
  int timestamp = 0;
  if (!WebPAnimDecoderGetNext(decoder.get(), &frame, &timestamp) || frame == nullptr) return std::nullopt;
  DecodedImage image;
  image.width = info.canvas_width;
  image.height = info.canvas_height;
  image.layout = PixelLayout::rgba8;
  // The frame buffer belongs to the decoder, which the unique_ptr frees on return, so the pixels
  // are copied out first. The size_t operand keeps width × height × 4 out of narrower integer
  // arithmetic.
  image.pixels.assign(frame, frame + size_t{image.width} * image.height * 4);
  return image;
}

}  // namespace

std::optional<DecodedImage> decode_webp(std::string_view bytes) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(data, bytes.size(), &features) != VP8_STATUS_OK) return std::nullopt;
  if (features.has_animation) return first_animation_frame(bytes);
  // Alpha decides both the decode call and the pixel layout, so channels, layout and copy length
  // always agree.
  const int channels = features.has_alpha ? 4 : 3;
  if (!decoded_size_acceptable(features.width, features.height, channels, 1)) return std::nullopt;
  int width = 0;
  int height = 0;
  uint8_t* pixels = features.has_alpha ? WebPDecodeRGBA(data, bytes.size(), &width, &height)
                                       : WebPDecodeRGB(data, bytes.size(), &width, &height);
  // Ownership is taken before the null check, so the library buffer is released on every return
  // path.
  std::unique_ptr<uint8_t, decltype(&WebPFree)> owned(pixels, &WebPFree);
  if (!owned) return std::nullopt;
  DecodedImage image;
  image.width = static_cast<uint32_t>(width);
  image.height = static_cast<uint32_t>(height);
  image.layout = features.has_alpha ? PixelLayout::rgba8 : PixelLayout::rgb8;
  // For example, a 100×50 image with alpha copies 100 × 50 × 4 = 20000 bytes.
  image.pixels.assign(pixels, pixels + size_t{image.width} * image.height * channels);
  return image;
}

}  // namespace fenx
