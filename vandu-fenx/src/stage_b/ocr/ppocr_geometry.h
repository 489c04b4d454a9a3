#pragma once
// Plane geometry for text regions: the smallest rotated rectangle around a
// set of points, the DB method's expansion of a shrunk text kernel, and the
// straightened crop of a rotated rectangle out of an image.
#include <array>
#include <vector>

#include "image/decoded_image.h"

namespace fenx {

struct Point {
  float x = 0.0f, y = 0.0f;
};

// A rectangle turned by `angle` radians about its centre; `width` runs
// along the angle, `height` across it. The angle lies in [-pi/4, pi/4), so
// that a text line's rectangle reads left to right.
struct RotatedRect {
  float cx = 0.0f, cy = 0.0f, width = 0.0f, height = 0.0f, angle = 0.0f;
};

// The smallest-area rectangle that holds every point (convex hull, then one
// candidate per hull edge). No points give an empty rectangle.
RotatedRect min_area_rect(const std::vector<Point>& points);

// The DB method grows a kernel back by offsetting its outline by
// area x ratio / perimeter; for a rectangle that adds the offset on all sides.
RotatedRect unclip(const RotatedRect& rect, float ratio);

// The corners: top-left, top-right, bottom-right, bottom-left of the
// rectangle as it reads.
std::array<Point, 4> corners(const RotatedRect& rect);

// The rectangle's pixels turned upright, width x height rounded (at least 1
// each), sampled bilinearly with positions outside the image clamped to its
// edge. The image must be 8-bit RGB.
DecodedImage straightened_crop(const DecodedImage& rgb, const RotatedRect& rect);

}  // namespace fenx
