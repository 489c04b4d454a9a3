#include "image/resize.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The widest span of source indices that one output sample reads (at least one).
uint32_t widest_span(const Taps& taps) {
  uint32_t widest = 1;
  for (size_t i = 0; i < taps.first.size(); ++i) {
    const auto begin = taps.source.begin() + taps.first[i];
    const auto [low, high] = std::minmax_element(begin, begin + taps.count[i]);
    if (taps.count[i] != 0) widest = std::max(widest, *high - *low + 1);
  }
  return widest;
}

// One source row of in_w pixels filtered to out_w pixels. `wide` is the row
// read as floats (conversion once per sample rather than once per tap). The
// sums are kept in locals, one per channel, so that they stay in registers.
template <size_t Channels, typename Sample>
void filter_row(const Sample* from, uint32_t in_w, uint32_t out_w, const Taps& taps, float* wide, float* to) {
  static_assert(Channels >= 1 && Channels <= 4);
  for (size_t i = 0; i < size_t{in_w} * Channels; ++i) wide[i] = static_cast<float>(from[i]);
  const uint32_t* source = taps.source.data();
  const float* weight = taps.weight.data();
  for (size_t x = 0; x < out_w; ++x) {
    float a0 = 0.0f, a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
    const uint32_t end = taps.first[x] + taps.count[x];
    for (uint32_t t = taps.first[x]; t < end; ++t) {
      const float w = weight[t];
      const float* sample = wide + size_t{source[t]} * Channels;
      a0 += w * sample[0];
      if constexpr (Channels > 1) a1 += w * sample[1];
      if constexpr (Channels > 2) a2 += w * sample[2];
      if constexpr (Channels > 3) a3 += w * sample[3];
    }
    float* out = to + x * Channels;
    out[0] = a0;
    if constexpr (Channels > 1) out[1] = a1;
    if constexpr (Channels > 2) out[2] = a2;
    if constexpr (Channels > 3) out[3] = a3;
  }
}

// out += w * row over n values, four at a time (each lane is the same
// multiply and add as the scalar tail, so results do not depend on the width).
void add_weighted(float* __restrict out, const float* __restrict row, float w, size_t n) {
  using Lanes = float __attribute__((vector_size(16)));
  constexpr size_t kLanes = 4;
  size_t i = 0;
  const Lanes weight = {w, w, w, w};
  for (; i + kLanes <= n; i += kLanes) {
    Lanes a, b;
    std::memcpy(&a, out + i, sizeof a);
    std::memcpy(&b, row + i, sizeof b);
    a += weight * b;
    std::memcpy(out + i, &a, sizeof a);
  }
  for (; i < n; ++i) out[i] += w * row[i];
}

// Rows first (each row shrinks or grows to the new width), then columns;
// each output row is handed to `emit` as out_w * Channels floats as soon as
// it is made. Only the few filtered source rows that the current output row
// reads are kept (slot = row index modulo the widest span), so a large image
// needs no intermediate image of its own.
template <size_t Channels, typename Sample, typename Emit>
void resample(const Sample* in, uint32_t in_w, uint32_t in_h, uint32_t out_w, uint32_t out_h,
              const FilterKind& kind, Emit&& emit) {
  const Taps across = axis_taps(in_w, out_w, kind), down = axis_taps(in_h, out_h, kind);
  const size_t row_samples = size_t{out_w} * Channels;
  const uint32_t slots = widest_span(down);
  std::vector<float> wide(size_t{in_w} * Channels), kept(row_samples * slots), row(row_samples);
  std::vector<int64_t> kept_row(slots, -1);
  for (uint32_t y = 0; y < out_h; ++y) {
    std::fill(row.begin(), row.end(), 0.0f);
    const uint32_t end = down.first[y] + down.count[y];
    for (uint32_t t = down.first[y]; t < end; ++t) {
      const uint32_t source = down.source[t], slot = source % slots;
      float* filtered = kept.data() + slot * row_samples;
      if (kept_row[slot] != source) {
        filter_row<Channels>(in + size_t{source} * in_w * Channels, in_w, out_w, across, wide.data(),
                             filtered);
        kept_row[slot] = source;
      }
      add_weighted(row.data(), filtered, down.weight[t], row_samples);
    }
    emit(y, row.data());
  }
}

// A byte from a filtered value: clamped to 0..255 and rounded half away from
// zero, as lround would (NaN gives 0), without a library call per sample.
uint8_t to_byte(float value) {
  const float v = value > 0.0f ? (value < kMaxByte ? value : kMaxByte) : 0.0f;
  const auto whole = static_cast<uint32_t>(v);
  return static_cast<uint8_t>(whole + (v - static_cast<float>(whole) >= 0.5f ? 1u : 0u));
}

// n filtered values as bytes, as to_byte gives them.
void to_bytes(const float* from, size_t n, uint8_t* to) {
  size_t i = 0;
#if defined(__SSE2__)
  // The same clamp (maxps gives its second operand for NaN), truncation and
  // half-up step as to_byte, four values at a time.
  constexpr size_t kLanes = 4;
  const __m128 zero = _mm_setzero_ps(), top = _mm_set1_ps(kMaxByte), half = _mm_set1_ps(0.5f);
  for (; i + kLanes <= n; i += kLanes) {
    const __m128 v = _mm_min_ps(_mm_max_ps(_mm_loadu_ps(from + i), zero), top);
    const __m128i whole = _mm_cvttps_epi32(v);
    const __m128 up = _mm_cmpge_ps(_mm_sub_ps(v, _mm_cvtepi32_ps(whole)), half);
    const __m128i rounded = _mm_sub_epi32(whole, _mm_castps_si128(up));
    const __m128i words = _mm_packs_epi32(rounded, rounded);
    const int bytes = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
    std::memcpy(to + i, &bytes, kLanes);
  }
#endif
  for (; i < n; ++i) to[i] = to_byte(from[i]);
}

template <size_t Channels>
void resize_into(const DecodedImage& image, DecodedImage& out, const FilterKind& kind) {
  const size_t row_samples = size_t{out.width} * Channels;
  if (is_float_layout(image.layout)) {
    out.samples.resize(row_samples * out.height);
    resample<Channels>(image.samples.data(), image.width, image.height, out.width, out.height, kind,
                       [&](uint32_t y, const float* row) {
                         std::copy(row, row + row_samples, out.samples.begin() + y * row_samples);
                       });
    return;
  }
  out.pixels.resize(row_samples * out.height);
  resample<Channels>(
      image.pixels.data(), image.width, image.height, out.width, out.height, kind,
      [&](uint32_t y, const float* row) { to_bytes(row, row_samples, out.pixels.data() + y * row_samples); });
}

}  // namespace

DecodedImage resize_image(const DecodedImage& image, uint32_t width, uint32_t height, ResizeFilter filter) {
  DecodedImage out;
  out.layout = image.layout;
  if (width == 0 || height == 0 || image.width == 0 || image.height == 0) return out;
  out.width = width;
  out.height = height;
  const FilterKind kind = filter_kind(filter);
  switch (channel_count(image.layout)) {
    case 1:
      resize_into<1>(image, out, kind);
      break;
    case 2:
      resize_into<2>(image, out, kind);
      break;
    case 3:
      resize_into<3>(image, out, kind);
      break;
    default:
      resize_into<4>(image, out, kind);
      break;
  }
  return out;
}

}  // namespace fenx
