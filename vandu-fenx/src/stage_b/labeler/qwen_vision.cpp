/*
 * Runs the vision encoder and lays out rotary positions. encode_image_qwen builds the patches and
 * feeds them to the session with the patch grid. It then checks that the output holds 1024 values
 * per merged token. mrope_positions gives each token a time, height and width position, spreads
 * each placeholder run over its grid, and moves the counter past that grid.
 */
#include "stage_b/labeler/qwen_vision.h"

#include <algorithm>

#include "stage_b/labeler/qwen_image_input.h"

namespace fenx {

namespace {
constexpr size_t kFeatureWidth = 1024;
constexpr size_t kPatchesPerToken = size_t{kQwenMergeSide} * kQwenMergeSide;
}  // namespace

Result<VisionFeatures> encode_image_qwen(InferenceSession* vision, const DecodedImage& image,
                                         uint32_t pixel_budget) {
  if (!vision) return make_error("vision tower not loaded");
  auto patches = qwen_patches(image, pixel_budget);
  // Errors from patching, and below from the session, are passed on unchanged.
  if (!patches) return std::move(patches).take_error();
  const size_t patch_count = patches->patch_count();
  const auto rows = static_cast<int64_t>(patches->patch_rows);
  const auto columns = static_cast<int64_t>(patches->patch_columns);

  std::vector<InputTensor> inputs;
  // The patch buffer becomes the tensor's data as it is.
  inputs.push_back(InputTensor::f32_moved(
      "pixel_values", {static_cast<int64_t>(patch_count), static_cast<int64_t>(kQwenPatchValues)},
      std::move(patches->pixel_values)));
  // The grid is time, height and width counted in patches: one frame, the patch rows and the patch
  // columns.
  inputs.push_back(InputTensor::i64("image_grid_thw", {1, 3}, {1, rows, columns}));
  auto outputs = vision->run(inputs, {"image_features"});
  if (!outputs) return std::move(outputs).take_error();
  auto features = read_float_tensor(outputs->front());
  if (!features) return std::move(features).take_error();

  VisionFeatures out;
  out.grid_t = 1;
  out.grid_h = patches->patch_rows / kQwenMergeSide;
  out.grid_w = patches->patch_columns / kQwenMergeSide;
  // Example: a 608 x 320 resize has 38 x 20 = 760 patches, giving a 19 x 10 grid and 190 tokens.
  out.token_count = static_cast<uint32_t>(patch_count / kPatchesPerToken);
  const size_t needed = size_t{out.token_count} * kFeatureWidth;
  if (features->data.size() < needed)
    return make_error("image_features holds " + std::to_string(features->data.size()) + " values, " +
                      std::to_string(out.token_count) + " image tokens need " + std::to_string(needed));
  out.features = std::move(features->data);
  return out;
}

PositionIds mrope_positions(const std::vector<uint32_t>& ids, const std::vector<ImageGrid>& grids,
                            int64_t start) {
  const size_t n = ids.size();
  PositionIds out;
  out.rows.assign(3 * n, 0);
  int64_t* time = out.rows.data();
  int64_t* height = time + n;
  int64_t* width = height + n;
  // b is the next free position; g counts the grids used so far, taken in the order their
  // placeholder runs appear.
  int64_t b = start;
  size_t g = 0;
  size_t i = 0;
  while (i < n) {
    // A placeholder starts a grid only while grids remain; later placeholders are positioned like
    // text.
    if (ids[i] == kImagePadToken && g < grids.size()) {
      const ImageGrid& grid = grids[g++];
      const uint64_t plane = uint64_t{grid.h} * grid.w;
      const uint64_t run = plane * grid.t;
      // A grid with a zero side covers no tokens: the placeholder is then
      // placed like a text token.
      if (run > 0) {
        // The run is cut at the end of ids. Example: grid 1 x 2 x 3 at b = 5 covers six tokens,
        // with time 5, heights 5,5,5,6,6,6 and widths 5,6,7,5,6,7.
        const size_t covered = static_cast<size_t>(std::min<uint64_t>(n - i, run));
        for (size_t j = 0; j < covered; ++j) {
          time[i + j] = b + static_cast<int64_t>(j / plane);
          height[i + j] = b + static_cast<int64_t>((j / grid.w) % grid.h);
          width[i + j] = b + static_cast<int64_t>(j % grid.w);
        }
        // The counter advances by the grid's largest side rather than its token count, so in the
        // example above b becomes 8.
        b += std::max({grid.t, grid.h, grid.w});
        i += covered;
        continue;
      }
    }
    // A text token takes the same value in all three rows, and the counter advances by one.
    time[i] = height[i] = width[i] = b;
    ++b;
    ++i;
  }
  // A following call can pass this value as its start to continue the positions.
  out.next_position = b;
  return out;
}

}  // namespace fenx
