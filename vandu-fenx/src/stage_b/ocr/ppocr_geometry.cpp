/*
 * Computes the geometry of detected text regions: min_area_rect takes the convex hull of a blob's
 * points and tries one rectangle per hull edge, keeping the smallest; unclip grows that rectangle
 * by the DB offset; corners gives its vertices in reading order; straightened_crop samples the
 * rotated rectangle upright out of an RGB image by bilinear interpolation. Every candidate
 * rectangle passes through normalised, so angles lie in [-pi/4, pi/4) and ties can be settled by
 * the smaller absolute angle. Nothing is kept between calls.
 */
#include "stage_b/ocr/ppocr_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace fenx {

namespace {

constexpr float kQuarterTurn = std::numbers::pi_v<float> / 2.0f;
constexpr float kEighthTurn = std::numbers::pi_v<float> / 4.0f;
// Rectangles whose areas differ by less than this share are taken as equal,
// and the least turned one wins: an upright blob keeps an angle of zero.
constexpr double kAreaTolerance = 1e-6;
constexpr size_t kRgbChannels = 3;

// The sign tells which way the path o, a, b turns, and zero means collinear; the products are
// taken in double to keep float rounding out of that test.
double cross(const Point& o, const Point& a, const Point& b) {
  return (static_cast<double>(a.x) - o.x) * (static_cast<double>(b.y) - o.y) -
         (static_cast<double>(a.y) - o.y) * (static_cast<double>(b.x) - o.x);
}

// Andrew's monotone chain; collinear points are dropped.
std::vector<Point> convex_hull(std::vector<Point> points) {
  std::sort(points.begin(), points.end(),
            [](const Point& a, const Point& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  points.erase(std::unique(points.begin(), points.end(),
                           [](const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }),
               points.end());
  // With 0, 1 or 2 distinct points the sorted points are the hull; two points give min_area_rect
  // two opposite edges and a rectangle of zero height.
  if (points.size() < 3) return points;
  // Lower and upper chains together never need more than twice the point count.
  std::vector<Point> hull(2 * points.size());
  size_t k = 0;
  for (const Point& p : points) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0) --k;
    hull[k++] = p;
  }
  // The upper chain walks back from the second-to-last point; `lower` stops it popping points of
  // the lower chain. It ends on the first point again, which the resize below drops.
  for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
    hull[k++] = points[i];
  }
  hull.resize(k - 1);
  return hull;
}

// The same rectangle with its angle brought into [-pi/4, pi/4): a quarter
// turn swaps the roles of width and height.
RotatedRect normalised(RotatedRect rect) {
  // For example, an angle of 0.9 rad becomes 0.9 - 1.571 = -0.671, with width and height swapped.
  while (rect.angle >= kEighthTurn) {
    rect.angle -= kQuarterTurn;
    std::swap(rect.width, rect.height);
  }
  while (rect.angle < -kEighthTurn) {
    rect.angle += kQuarterTurn;
    std::swap(rect.width, rect.height);
  }
  return rect;
}

// The rectangle around the points with one side along direction (ux, uy).
RotatedRect rect_along(const std::vector<Point>& hull, double ux, double uy) {
  // u is the position along the direction and v across it, so the extents give the sides; the
  // centre (mu, mv) is turned back into image coordinates below. With direction (1, 0) this is the
  // upright bounding box at angle 0.
  double min_u = INFINITY, max_u = -INFINITY, min_v = INFINITY, max_v = -INFINITY;
  for (const Point& p : hull) {
    const double u = p.x * ux + p.y * uy, v = -p.x * uy + p.y * ux;
    min_u = std::min(min_u, u);
    max_u = std::max(max_u, u);
    min_v = std::min(min_v, v);
    max_v = std::max(max_v, v);
  }
  const double mu = (min_u + max_u) / 2.0, mv = (min_v + max_v) / 2.0;
  return normalised({static_cast<float>(mu * ux - mv * uy), static_cast<float>(mu * uy + mv * ux),
                     static_cast<float>(max_u - min_u), static_cast<float>(max_v - min_v),
                     static_cast<float>(std::atan2(uy, ux))});
}

uint8_t bilinear(const DecodedImage& rgb, float x, float y, size_t channel) {
  // Pixel centres sit at half-integer positions.
  x -= 0.5f;
  y -= 0.5f;
  // Indices are clamped, so a sample outside the image repeats the edge pixels. At x = 10.5 the
  // weight ax is 0 and pixel 10 is returned exactly.
  const float fx = std::floor(x), fy = std::floor(y);
  const float ax = x - fx, ay = y - fy;
  const auto last_x = static_cast<int64_t>(rgb.width) - 1, last_y = static_cast<int64_t>(rgb.height) - 1;
  const int64_t x0 = std::clamp<int64_t>(static_cast<int64_t>(fx), 0, last_x);
  const int64_t x1 = std::clamp<int64_t>(static_cast<int64_t>(fx) + 1, 0, last_x);
  const int64_t y0 = std::clamp<int64_t>(static_cast<int64_t>(fy), 0, last_y);
  const int64_t y1 = std::clamp<int64_t>(static_cast<int64_t>(fy) + 1, 0, last_y);
  auto at = [&](int64_t px, int64_t py) {
    return static_cast<float>(
        rgb.pixels[(static_cast<size_t>(py) * rgb.width + px) * kRgbChannels + channel]);
  };
  const float top = at(x0, y0) * (1 - ax) + at(x1, y0) * ax;
  const float bottom = at(x0, y1) * (1 - ax) + at(x1, y1) * ax;
  return static_cast<uint8_t>(std::lround(std::clamp(top * (1 - ay) + bottom * ay, 0.0f, 255.0f)));
}

}  // namespace

RotatedRect min_area_rect(const std::vector<Point>& points) {
  const std::vector<Point> hull = convex_hull(points);
  if (hull.empty()) return {};
  // A single distinct point gives a zero-sized rectangle at that point.
  if (hull.size() == 1) return {hull[0].x, hull[0].y, 0.0f, 0.0f, 0.0f};
  RotatedRect best;
  double best_area = INFINITY;
  for (size_t i = 0; i < hull.size(); ++i) {
    const Point& a = hull[i];
    const Point& b = hull[(i + 1) % hull.size()];
    const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
    const double length = std::hypot(dx, dy);
    // A zero-length edge has no direction to measure along.
    if (length == 0.0) continue;
    const RotatedRect rect = rect_along(hull, dx / length, dy / length);
    const double area = static_cast<double>(rect.width) * rect.height;
    // A clearly smaller area always wins. Within the tolerance (the absolute term lets zero areas
    // tie) the less turned one wins, and best_area never rises on such a tie. The first candidate
    // always wins against the infinite start.
    const bool smaller = area < best_area * (1.0 - kAreaTolerance);
    const bool as_small = area <= best_area * (1.0 + kAreaTolerance) + kAreaTolerance;
    if (smaller || (as_small && std::fabs(rect.angle) < std::fabs(best.angle))) {
      best = rect;
      best_area = std::min(best_area, area);
    }
  }
  return best;
}

RotatedRect unclip(const RotatedRect& rect, float ratio) {
  const float perimeter = 2.0f * (rect.width + rect.height);
  if (perimeter <= 0.0f) return rect;
  // For example, 100 x 20 with ratio 1.5: perimeter 240, offset 2000 x 1.5 / 240 = 12.5, giving
  // 125 x 45.
  const float offset = rect.width * rect.height * ratio / perimeter;
  RotatedRect grown = rect;
  grown.width += 2.0f * offset;
  grown.height += 2.0f * offset;
  return grown;
}

std::array<Point, 4> corners(const RotatedRect& rect) {
  const float ux = std::cos(rect.angle), uy = std::sin(rect.angle);
  const float hw = rect.width / 2.0f, hh = rect.height / 2.0f;
  // Across the line points down the image (y grows downwards).
  const float vx = -uy, vy = ux;
  return {Point{rect.cx - ux * hw - vx * hh, rect.cy - uy * hw - vy * hh},
          Point{rect.cx + ux * hw - vx * hh, rect.cy + uy * hw - vy * hh},
          Point{rect.cx + ux * hw + vx * hh, rect.cy + uy * hw + vy * hh},
          Point{rect.cx - ux * hw + vx * hh, rect.cy - uy * hw + vy * hh}};
}

DecodedImage straightened_crop(const DecodedImage& rgb, const RotatedRect& rect) {
  DecodedImage out;
  out.layout = PixelLayout::rgb8;
  // An empty source yields a 0 x 0 image that is still marked as RGB.
  if (rgb.width == 0 || rgb.height == 0) return out;
  out.width = static_cast<uint32_t>(std::max<long>(std::lround(rect.width), 1));
  out.height = static_cast<uint32_t>(std::max<long>(std::lround(rect.height), 1));
  out.pixels.resize(static_cast<size_t>(out.width) * out.height * kRgbChannels);
  const Point origin = corners(rect)[0];
  const float ux = std::cos(rect.angle), uy = std::sin(rect.angle);
  // The steps stretch the rounded pixel grid over the exact rectangle: a width of 10.4 gives 10
  // pixels, 1.04 apart.
  const float step_u = rect.width / static_cast<float>(out.width);
  const float step_v = rect.height / static_cast<float>(out.height);
  for (uint32_t j = 0; j < out.height; ++j) {
    // Each sample sits at its cell's centre, measured from corner 0 along and across the
    // rectangle, then turned into image coordinates.
    const float v = (static_cast<float>(j) + 0.5f) * step_v;
    for (uint32_t i = 0; i < out.width; ++i) {
      const float u = (static_cast<float>(i) + 0.5f) * step_u;
      const float x = origin.x + ux * u - uy * v, y = origin.y + uy * u + ux * v;
      uint8_t* to = out.pixels.data() + (static_cast<size_t>(j) * out.width + i) * kRgbChannels;
      for (size_t c = 0; c < kRgbChannels; ++c) to[c] = bilinear(rgb, x, y, c);
    }
  }
  return out;
}

}  // namespace fenx
