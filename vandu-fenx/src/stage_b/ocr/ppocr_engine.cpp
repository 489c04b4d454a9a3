#include "stage_b/ocr/ppocr_engine.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

#include "image/alpha_flatten.h"
#include "image/crop.h"
#include "image/decoded_image.h"
#include "image/pixel_layout.h"
#include "image/resize.h"
#include "models/onnx_runtime.h"
#include "models/registry.h"
#include "models/speed.h"
#include "platform/files.h"
#include "stage_b/ocr/collapsed_words.h"
#include "stage_b/ocr/detector_tiles.h"
#include "stage_b/ocr/latin_line.h"
#include "stage_b/ocr/line_crop.h"
#include "stage_b/ocr/line_extent.h"
#include "stage_b/ocr/ppocr_boxes.h"
#include "stage_b/ocr/ppocr_geometry.h"
#include "stage_b/ocr/ppocr_lines.h"
#include "stage_b/ocr/reading_order.h"
#include "stage_b/ocr/stop_marks.h"
#include "stage_b/ocr/text_height.h"
#include "stage_b/ocr/word_gaps.h"
#include "stage_b/ocr/worker_pool.h"
#include "util/unicode_space.h"

namespace fenx {

namespace {

constexpr const char* kDetectorFile = "ppocrv6-det.onnx";
constexpr const char* kRecogniserFile = "ppocrv6-rec.onnx";
constexpr const char* kKeysFile = "ppocrv6-keys.txt";
constexpr const char* kInputName = "x";
constexpr uint32_t kRecognitionHeight = 48;
// Lines whose ink is lower than this in the source image keep the
// recogniser's own word spaces.
constexpr size_t kMinSourceInkHeight = 11;
// The background margin at both ends of a line crop, as a share of its
// height: a full stop right at the edge of the crop is lost.
constexpr float kLineEndMargin = 0.3f;
// Only lines at least this many times wider than high get the margin: the
// recogniser reads a short cell ("Q1") worse with it.
constexpr uint32_t kMinPaddedAspect = 4;
constexpr int64_t kRgbPlanes = 3;
// The detector's input sides are multiples of this.
constexpr uint32_t kDetectorStep = 32;
// Line crops at most this high (in source pixels) hold text of about 17 px
// and less, where the recogniser has few time steps a glyph and runs
// narrow and doubled letters together; they are read a second time.
constexpr uint32_t kSmallTextCropHeight = 30;
constexpr uint64_t kSessionThreads = 1;
// Fewer OCR threads than this build the two sessions one after the other.
constexpr uint64_t kThreadsToBuildTogether = 2;

// How one model wants its samples: three planes, plane i holding source
// channel channel[i] (red, green, blue = 0, 1, 2), each 0..255 value v given
// as (v / 255 - mean[i]) / deviation[i].
struct Normalisation {
  float mean[kRgbPlanes];
  float deviation[kRgbPlanes];
  size_t channel[kRgbPlanes] = {0, 1, 2};
};

// The recogniser is trained on samples scaled to -1..1.
constexpr Normalisation kRecogniserInput = {{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}};
// The detector is trained on images in blue, green, red plane order,
// normalised by the ImageNet means and deviations; measured on the small
// PP-OCRv4 detector this finds more of the text than -1..1 scaling does.
constexpr Normalisation kDetectorInput = {{0.485f, 0.456f, 0.406f}, {0.229f, 0.224f, 0.225f}, {2, 1, 0}};

// The model's input tensor [1, 3, height, width] of an 8-bit RGB image.
std::vector<float> planar_input(const DecodedImage& rgb, const Normalisation& norm) {
  const size_t plane = static_cast<size_t>(rgb.width) * rgb.height;
  std::vector<float> values(plane * kRgbPlanes);
  for (size_t c = 0; c < kRgbPlanes; ++c) {
    const float scale = 1.0f / (255.0f * norm.deviation[c]), offset = norm.mean[c] / norm.deviation[c];
    float* to = values.data() + c * plane;
    for (size_t p = 0; p < plane; ++p)
      to[p] = static_cast<float>(rgb.pixels[p * kRgbPlanes + norm.channel[c]]) * scale - offset;
  }
  return values;
}

std::string shape_text(const std::vector<int64_t>& shape) {
  std::string text = "[";
  for (size_t i = 0; i < shape.size(); ++i) text += (i ? ", " : "") + std::to_string(shape[i]);
  return text + "]";
}

// Output 0 of a run on one input tensor named "x".
Result<F32Tensor> run_on(InferenceSession& session, const DecodedImage& rgb, const Normalisation& norm) {
  auto outputs = session.run(
      // The tensor takes the planes over: a detector input is megabytes.
      {InputTensor::f32_moved(kInputName, {1, kRgbPlanes, rgb.height, rgb.width}, planar_input(rgb, norm))});
  if (!outputs.ok()) return std::move(outputs).take_error();
  if (outputs->empty()) return make_error("the model returned no output");
  return extract_f32_tensor(outputs->front());
}

// Dimension i of a shape as a count, when the shape has it and it is not negative.
bool dimension(const std::vector<int64_t>& shape, size_t i, size_t& out) {
  if (shape.size() <= i || shape[i] < 0) return false;
  out = static_cast<size_t>(shape[i]);
  return true;
}

// The probability map of one tile, copied into the part of the stitched map
// the tile owns. A map of another size than its input is sampled to it.
Result<bool> read_tile(PpOcrEngine& engine, const DecodedImage& scaled, const DetectorTile& tile,
                       std::vector<float>& stitched) {
  auto map = run_on(engine.detector, crop_image(scaled, tile.left, tile.top, tile.width, tile.height),
                    kDetectorInput);
  if (!map.ok()) return std::move(map).take_error();
  size_t rows = 0, columns = 0;
  if (map->shape.size() < 4 || !dimension(map->shape, 2, rows) || !dimension(map->shape, 3, columns) ||
      (columns != 0 && map->data.size() / columns < rows))
    return make_error("detector output of unexpected shape " + shape_text(map->shape));
  if (rows == 0 || columns == 0) return true;
  for (uint32_t y = tile.own_top; y < tile.own_bottom; ++y) {
    const size_t from_row =
        std::min<size_t>(static_cast<size_t>(y - tile.top) * rows / tile.height, rows - 1);
    float* to = stitched.data() + static_cast<size_t>(y) * scaled.width;
    const float* from = map->data.data() + from_row * columns;
    for (uint32_t x = tile.own_left; x < tile.own_right; ++x)
      to[x] = from[std::min<size_t>(static_cast<size_t>(x - tile.left) * columns / tile.width, columns - 1)];
  }
  return true;
}

Result<std::vector<TextRegion>> detect(PpOcrEngine& engine, const DecodedImage& rgb) {
  // Only a large image is read below its own scale, and only then is its
  // text measured.
  const std::optional<uint32_t> text_height =
      std::max(rgb.width, rgb.height) > kWholeImageSide ? common_text_height(rgb) : std::nullopt;
  const DetectorPlan plan = plan_detection(rgb.width, rgb.height, text_height);
  // Tiles read the image at its own scale when it fits the budget: its
  // sides are only rounded up to the detector's step, which padding does
  // without resampling every pixel.
  const bool padded = plan.tiles.size() > 1 && plan.width >= rgb.width && plan.height >= rgb.height &&
                      plan.width - rgb.width < kDetectorStep && plan.height - rgb.height < kDetectorStep;
  DecodedImage made;
  if (!padded)
    made = resize_image(rgb, plan.width, plan.height, ResizeFilter::triangle);
  else if (plan.width != rgb.width || plan.height != rgb.height)
    made = extend_image(rgb, plan.width, plan.height);
  const DecodedImage& scaled = made.width == 0 ? rgb : made;
  if (plan.tiles.size() == 1) {
    auto map = run_on(engine.detector, scaled, kDetectorInput);
    if (!map.ok()) return std::move(map).take_error();
    size_t rows = 0, columns = 0;
    if (map->shape.size() < 4 || !dimension(map->shape, 2, rows) || !dimension(map->shape, 3, columns) ||
        (columns != 0 && map->data.size() / columns < rows))
      return make_error("detector output of unexpected shape " + shape_text(map->shape));
    return find_text_regions(map->data.data(), rows, columns, rgb.width, rgb.height);
  }
  std::vector<float> stitched(static_cast<size_t>(plan.width) * plan.height, 0.0f);
  // Tiles own disjoint parts of the stitched map, so they are read side by side.
  std::vector<std::optional<std::string>> failed(plan.tiles.size());
  engine.workers->each_index(plan.tiles.size(), [&](size_t t) {
    if (tile_is_blank(scaled, plan.tiles[t])) return;
    auto read = read_tile(engine, scaled, plan.tiles[t], stitched);
    if (!read.ok()) failed[t] = read.error();
  });
  for (const std::optional<std::string>& failure : failed)
    if (failure) return make_error(*failure);
  if (!padded || (plan.width == rgb.width && plan.height == rgb.height))
    return find_text_regions(stitched.data(), plan.height, plan.width, rgb.width, rgb.height,
                             plan.closing_radius);
  // The map of an image read at its own scale covers the image pixel for
  // pixel, and the padding beyond it.
  std::vector<float> own(static_cast<size_t>(rgb.width) * rgb.height);
  for (uint32_t y = 0; y < rgb.height; ++y)
    std::copy_n(stitched.begin() + static_cast<std::ptrdiff_t>(size_t{y} * plan.width), rgb.width,
                own.begin() + static_cast<std::ptrdiff_t>(size_t{y} * rgb.width));
  return find_text_regions(own.data(), rgb.height, rgb.width, rgb.width, rgb.height, plan.closing_radius);
}

// One line crop read: its scores decoded, and on a Latin line the commas
// and word spaces its ink shows.
Result<DecodedLine> recognize_line(const PpOcrEngine& engine, InferenceSession& recogniser,
                                   const DecodedImage& line) {
  const uint32_t width = recognition_width(line.width, line.height);
  const ResizeFilter filter =
      line.height < kRecognitionHeight ? ResizeFilter::catmull_rom : ResizeFilter::triangle;
  const DecodedImage input = resize_image(line, width, kRecognitionHeight, filter);
  auto scores = run_on(recogniser, input, kRecogniserInput);
  if (!scores.ok()) return std::move(scores).take_error();
  size_t steps = 0, classes = 0;
  if (scores->shape.size() < 3 || !dimension(scores->shape, 1, steps) ||
      !dimension(scores->shape, 2, classes) || (classes != 0 && scores->data.size() / classes < steps))
    return make_error("recogniser output of unexpected shape " + shape_text(scores->shape));
  DecodedLine decoded = ctc_decode(scores->data.data(), steps, classes, engine.keys);
  // Latin text has word spaces the recogniser does not always write; the
  // ink of the line shows where they are.
  if (is_latin_line(decoded.text)) {
    decoded = restore_commas(std::move(decoded), input);
    const InkGaps gaps = find_ink_gaps(input);
    // The gaps are measured on the scaled line; what decides whether they
    // can be trusted is the ink's height in the source pixels. Below it the
    // gap beside a narrow letter (l, i) is a pixel or two, as wide as a word
    // gap, and only the recogniser can tell them apart.
    if (gaps.ink_height * line.height >= kMinSourceInkHeight * input.height)
      decoded.text = place_word_spaces(decoded, gaps, input.width);
  }
  return decoded;
}

// Every crop read, side by side on the engine's threads (an empty crop
// gives an empty line). The first failure in crop order ends the read.
Result<std::vector<DecodedLine>> recognize_lines(PpOcrEngine& engine,
                                                 const std::vector<DecodedImage>& crops) {
  auto& recogniser = engine.recogniser.get();
  if (!recogniser.ok()) return make_error(recogniser.error());
  std::vector<Result<DecodedLine>> read(crops.size(), DecodedLine{});
  engine.workers->each_index(crops.size(), [&](size_t i) {
    if (crops[i].width > 0 && crops[i].height > 0) read[i] = recognize_line(engine, *recogniser, crops[i]);
  });
  std::vector<DecodedLine> lines;
  lines.reserve(crops.size());
  for (auto& line : read) {
    if (!line.ok()) return std::move(line).take_error();
    lines.push_back(std::move(*line));
  }
  return lines;
}

}  // namespace

Result<InferenceSession> build_ppocr_session(const std::filesystem::path& model_path) {
  // A run is one tile or one line, whose operators are too small to share:
  // with two intra-op threads a line took half as much processor time again
  // and hardly less time, so the runs themselves go side by side instead.
  return build_session(model_path, kSessionThreads, IdleThreads::sleep);
}

namespace {

// Whether loading waits for the recogniser when it is built on a thread.
enum class RecogniserWait { wait, go_on };

Result<PpOcrEngine> assemble(const std::filesystem::path& models_folder, RecogniserWait wait) {
  if (auto failed = onnxruntime_error(models_folder)) return make_error(*failed);
  const std::filesystem::path recogniser_path = models_folder / kRecogniserFile;
  // Building a session is mostly single-threaded work (reading and
  // optimising the graph, packing the weights): with threads to spare, the
  // recogniser is built beside the detector. The detector's failure is still
  // the one reported first, as when they are built in turn.
  const bool beside = ocr_thread_count(current_speed()) >= kThreadsToBuildTogether;
  std::optional<SessionBuild> recogniser;
  if (beside)
    recogniser.emplace(SessionBuild::start([recogniser_path]() -> Result<InferenceSession> {
      try {
        return build_ppocr_session(recogniser_path);
      } catch (const std::exception& e) {
        return make_error("load " + recogniser_path.string() + ": " + e.what());
      }
    }));
  auto detector = build_ppocr_session(models_folder / kDetectorFile);
  if (!detector.ok()) return std::move(detector).take_error();
  if (!beside) recogniser.emplace(SessionBuild::done(build_ppocr_session(recogniser_path)));
  if (!beside || wait == RecogniserWait::wait) {
    if (auto& built = recogniser->get(); !built.ok()) return make_error(built.error());
  }
  const std::filesystem::path keys_path = models_folder / kKeysFile;
  auto keys = read_file_bytes(keys_path);
  if (!keys.ok()) return make_error("load " + display_path(keys_path) + ": " + keys.error());
  if (!is_valid_utf8(*keys))
    return make_error("load " + display_path(keys_path) + ": stream did not contain valid UTF-8");
  return PpOcrEngine{std::move(*detector), std::move(*recogniser), split_keys(*keys),
                     model_spec(kPpOcrModel).id,
                     std::make_unique<WorkerPool>(ocr_thread_count(current_speed()))};
}

}  // namespace

Result<PpOcrEngine> load_ppocr(const std::filesystem::path& models_folder) {
  return assemble(models_folder, RecogniserWait::wait);
}

Result<PpOcrEngine> start_ppocr(const std::filesystem::path& models_folder) {
  return assemble(models_folder, RecogniserWait::go_on);
}

Result<OcrResult> recognize_image(PpOcrEngine& engine, const DecodedImage& image, size_t* regions,
                                  const LineReader& second_reader) {
  DecodedImage converted;
  // Transparent text is laid over a background it shows against.
  if (image.layout != PixelLayout::rgb8) converted = flatten_alpha(image);
  const DecodedImage& rgb = image.layout == PixelLayout::rgb8 ? image : converted;
  if (rgb.width == 0 || rgb.height == 0) return OcrResult{};

  auto boxes = detect(engine, rgb);
  if (!boxes.ok()) return std::move(boxes).take_error();
  if (regions) *regions = boxes->size();

  std::vector<RotatedRect> rects;
  rects.reserve(boxes->size());
  for (const TextRegion& region : *boxes) rects.push_back(region.rect);
  std::vector<DecodedImage> crops;
  crops.reserve(boxes->size());
  for (size_t i = 0; i < boxes->size(); ++i) {
    // Rotated lines are turned upright before they are read.
    DecodedImage line_image = erase_rules(straightened_crop(rgb, grow_to_line_ink(rgb, rects, i)));
    if (line_image.width >= kMinPaddedAspect * line_image.height)
      line_image = pad_line_ends(line_image, kLineEndMargin);
    crops.push_back(std::move(line_image));
  }
  auto read = recognize_lines(engine, crops);
  if (!read.ok()) return std::move(read).take_error();

  std::vector<PlacedLine> lines;
  double covered = 0.0;
  for (size_t i = 0; i < boxes->size(); ++i) {
    const TextRegion& region = (*boxes)[i];
    const DecodedImage& line_image = crops[i];
    const DecodedLine& line = (*read)[i];
    if (line_image.width == 0 || line_image.height == 0 || !line_kept(line)) continue;
    covered += static_cast<double>(region.rect.width) * region.rect.height;
    std::string text = tidy_latin_line(line.text);
    if (second_reader && line_image.height <= kSmallTextCropHeight && is_latin_line(text) &&
        may_hold_run_together(text) && shows_run_together(text, second_reader.knows))
      if (const std::optional<std::string> other = second_reader.read(line_image))
        text = restore_collapsed_words(text, *other);
    lines.push_back({region, std::move(text)});
  }

  sort_reading_order(lines);
  OcrResult result;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) result.text.push_back('\n');
    result.text += lines[i].text;
  }
  result.word_count = count_words(result.text);
  const uint64_t area = std::max<uint64_t>(static_cast<uint64_t>(rgb.width) * rgb.height, 1);
  result.coverage = static_cast<float>(std::clamp(covered / static_cast<double>(area), 0.0, 1.0));
  return result;
}

}  // namespace fenx
