#include "image/resize.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace fenx {

namespace {

// How far each filter reaches, in source pixels, at a scale of one.
constexpr double kTriangleSupport = 1.0;
constexpr double kCatmullRomSupport = 2.0;
// Weights that sum to less than this (only possible for Catmull-Rom's
// negative lobes over a clamped edge) are not divided by: the nearest source
// pixel is taken instead, so no sample is ever blown up.
constexpr double kMinWeightSum = 1e-6;
constexpr float kMaxByte = 255.0f;

double triangle(double x) {
  x = std::fabs(x);
  return x < 1.0 ? 1.0 - x : 0.0;
}

// The cubic with B = 0, C = 0.5.
double catmull_rom(double x) {
  x = std::fabs(x);
  if (x < 1.0) return (1.5 * x - 2.5) * x * x + 1.0;
  if (x < 2.0) return ((-0.5 * x + 2.5) * x - 4.0) * x + 2.0;
  return 0.0;
}

struct FilterKind {
  double (*weight)(double);
  double support;
};

FilterKind filter_kind(ResizeFilter filter) {
  return filter == ResizeFilter::triangle ? FilterKind{triangle, kTriangleSupport}
                                          : FilterKind{catmull_rom, kCatmullRomSupport};
}

// The source samples and weights that make one output sample along one axis.
struct Taps {
  std::vector<uint32_t> first;   // per output sample: index of its first tap
  std::vector<uint32_t> count;   // per output sample: number of taps
  std::vector<uint32_t> source;  // every tap's source index, clamped to the axis
  std::vector<float> weight;     // every tap's weight; each sample's sum to one
};

// Output sample i is centred on source position (i + 0.5) * ratio - 0.5.
// When shrinking, the filter is stretched by the ratio so that every source
// pixel contributes (no aliasing); when enlarging it keeps its own width.
// Edges are clamped: positions outside the axis read the nearest pixel.
Taps axis_taps(uint32_t in_size, uint32_t out_size, const FilterKind& kind) {
  Taps taps;
  taps.first.resize(out_size);
  taps.count.resize(out_size);
  const double ratio = static_cast<double>(in_size) / static_cast<double>(out_size);
  const double stretch = std::max(ratio, 1.0);
  const double reach = kind.support * stretch;
  const auto last = static_cast<int64_t>(in_size) - 1;
  std::vector<double> raw;
  for (uint32_t i = 0; i < out_size; ++i) {
    const double centre = (static_cast<double>(i) + 0.5) * ratio - 0.5;
    const auto from = static_cast<int64_t>(std::ceil(centre - reach));
    const auto to = static_cast<int64_t>(std::floor(centre + reach));
    raw.clear();
    double sum = 0.0;
    for (int64_t j = from; j <= to; ++j) {
      const double w = kind.weight((static_cast<double>(j) - centre) / stretch);
      raw.push_back(w);
      sum += w;
    }
    taps.first[i] = static_cast<uint32_t>(taps.source.size());
    if (std::fabs(sum) < kMinWeightSum) {
      const int64_t nearest = std::clamp<int64_t>(std::llround(centre), 0, last);
      taps.source.push_back(static_cast<uint32_t>(nearest));
      taps.weight.push_back(1.0f);
      taps.count[i] = 1;
      continue;
    }
    uint32_t kept = 0;
    for (int64_t j = from; j <= to; ++j) {
      const double w = raw[static_cast<size_t>(j - from)];
      if (w == 0.0) continue;
      taps.source.push_back(static_cast<uint32_t>(std::clamp<int64_t>(j, 0, last)));
      taps.weight.push_back(static_cast<float>(w / sum));
      ++kept;
    }
    taps.count[i] = kept;
  }
  return taps;
}

// Each row of `in` (in_w pixels of `channels` samples) filtered to out_w pixels.
template <typename Sample>
std::vector<float> filter_rows(const std::vector<Sample>& in, uint32_t in_w, uint32_t rows, uint32_t out_w,
                               size_t channels, const Taps& taps) {
  std::vector<float> out(static_cast<size_t>(out_w) * rows * channels);
  for (size_t y = 0; y < rows; ++y) {
    const Sample* from = in.data() + y * in_w * channels;
    float* to = out.data() + y * out_w * channels;
    for (size_t x = 0; x < out_w; ++x) {
      const uint32_t first = taps.first[x], count = taps.count[x];
      for (size_t c = 0; c < channels; ++c) {
        float acc = 0.0f;
        for (uint32_t t = first; t < first + count; ++t)
          acc += taps.weight[t] * static_cast<float>(from[taps.source[t] * channels + c]);
        to[x * channels + c] = acc;
      }
    }
  }
  return out;
}

// Each output row as the weighted sum of whole source rows of `row_samples`
// values, so that the pass reads memory in order.
std::vector<float> filter_columns(const std::vector<float>& in, size_t row_samples, uint32_t out_h,
                                  const Taps& taps) {
  std::vector<float> out(row_samples * out_h, 0.0f);
  for (size_t y = 0; y < out_h; ++y) {
    float* to = out.data() + y * row_samples;
    for (uint32_t t = taps.first[y]; t < taps.first[y] + taps.count[y]; ++t) {
      const float* from = in.data() + taps.source[t] * row_samples;
      const float w = taps.weight[t];
      for (size_t i = 0; i < row_samples; ++i) to[i] += w * from[i];
    }
  }
  return out;
}

// Rows first (each row shrinks or grows to the new width), then columns.
template <typename Sample>
std::vector<float> resample(const std::vector<Sample>& in, uint32_t in_w, uint32_t in_h, uint32_t out_w,
                            uint32_t out_h, size_t channels, const FilterKind& kind) {
  const std::vector<float> rows = filter_rows(in, in_w, in_h, out_w, channels, axis_taps(in_w, out_w, kind));
  return filter_columns(rows, size_t{out_w} * channels, out_h, axis_taps(in_h, out_h, kind));
}

}  // namespace

DecodedImage resize_image(const DecodedImage& image, uint32_t width, uint32_t height, ResizeFilter filter) {
  DecodedImage out;
  out.layout = image.layout;
  if (width == 0 || height == 0 || image.width == 0 || image.height == 0) return out;
  out.width = width;
  out.height = height;
  const size_t channels = channel_count(image.layout);
  const FilterKind kind = filter_kind(filter);
  if (is_float_layout(image.layout)) {
    out.samples = resample(image.samples, image.width, image.height, width, height, channels, kind);
    return out;
  }
  const std::vector<float> values =
      resample(image.pixels, image.width, image.height, width, height, channels, kind);
  out.pixels.resize(values.size());
  for (size_t i = 0; i < values.size(); ++i)
    out.pixels[i] = static_cast<uint8_t>(std::lround(std::clamp(values[i], 0.0f, kMaxByte)));
  return out;
}

}  // namespace fenx
