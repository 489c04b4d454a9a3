/*
 * Labels each input of the label command in turn: --text, then standard input, then each path,
 * stopping at the first error. A path whose bytes sniff as an image is decoded and labelled as an
 * image. Any other path must be UTF-8 and goes through the same text route as --text and standard
 * input. path_is_image reads only the head of a file, so the caller can decide about vision before
 * any whole file is read.
 */
#include "bin/label_items.h"

#include <fstream>
#include <optional>

#include "bin/label_output.h"
#include "bin/stdin_reader.h"
#include "extraction/mime_sniffer.h"
#include "image/image_decoder.h"
#include "platform/files.h"
#include "stage_b/labeler/label_reply.h"
#include "util/unicode_space.h"

namespace fenx {

namespace {

// Every image signature the sniffer knows lies well inside this many bytes.
constexpr size_t kSniffBytes = 8192;

bool is_image_mime(const std::optional<std::string>& mime) { return mime && mime->starts_with("image/"); }

// Reading a file shorter than limit sets eof and fail but not bad, so only bad() counts as a
// failure here. For example, a 100-byte file yields a 100-byte string, resized to what gcount
// reports.
std::optional<std::string> read_head(const std::filesystem::path& path, size_t limit) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::string head(limit, '\0');
  file.read(head.data(), static_cast<std::streamsize>(limit));
  if (file.bad()) return std::nullopt;
  head.resize(static_cast<size_t>(file.gcount()));
  return head;
}

Status label_path(const LabelArgs& args, QwenLabeler& labeler, const std::filesystem::path& path,
                  const LabelStreams& streams) {
  const std::string name = display_path(path);
  auto bytes = read_file_bytes(path);
  // A read failure skips the image branch, so the error below reports it as a read error. This
  // sniff sees the whole file, whereas path_is_image sees only its first 8192 bytes.
  if (bytes.ok() && is_image_mime(sniff_mime(bytes.value()))) {
    auto image = decode_image(bytes.value());
    if (!image.ok()) return make_error("open " + name + ": " + image.error());
    auto label = labeler.label_image(image.value());
    if (!label.ok()) return std::move(label).take_error();
    print_label(streams.out, args.compact, name, label.value(), std::nullopt);
    return {};
  }
  if (!bytes.ok()) return make_error("read " + name + ": " + bytes.error());
  // Bytes that are not UTF-8 are refused before they reach the labeler.
  if (!is_valid_utf8(bytes.value())) return make_error("read " + name + ": " + kInvalidUtf8Message);
  return label_text_item(args.raw, args.compact, labeler, name, bytes.value(), streams);
}

}  // namespace

bool path_is_image(const std::filesystem::path& path) {
  std::optional<std::string> head = read_head(path, kSniffBytes);
  return head && is_image_mime(sniff_mime(*head));
}

Status label_text_item(bool raw, bool compact, QwenLabeler& labeler, std::string_view item_name,
                       const std::string& text, const LabelStreams& streams) {
  if (!raw) {
    auto label = labeler.label_text(text);
    if (!label.ok()) return std::move(label).take_error();
    print_label(streams.out, compact, item_name, label.value(), std::nullopt);
    return {};
  }
  auto generation = labeler.label_text_raw(text);
  if (!generation.ok()) return std::move(generation).take_error();
  const Generation& g = generation.value();
  // The timing line goes to err and is flushed before the label is printed and flushed on out, so
  // where both streams share a terminal the timing line appears above its label.
  const std::string timing = "[" + std::string(item_name) + "] " + std::to_string(g.prompt_tokens) +
                             " prompt + " + std::to_string(g.generated_tokens) + " new, " +
                             std::to_string(g.total_ms) + " ms (" + std::to_string(g.ttft_ms) +
                             " ms prefill)\n";
  std::fputs(timing.c_str(), streams.err);
  std::fflush(streams.err);
  // With raw, the reply is parsed here rather than by the labeler, and the completion text is
  // printed beside whatever parse_label_reply returns.
  print_label(streams.out, compact, item_name, parse_label_reply(g.text), g.text);
  return {};
}

Status label_items(const LabelArgs& args, QwenLabeler& labeler, const LabelStreams& streams) {
  // The order is fixed: --text, then standard input, then paths. An error in an earlier item means
  // later ones are never read.
  if (args.text) {
    if (Status s = label_text_item(args.raw, args.compact, labeler, "--text", *args.text, streams); !s)
      return s;
  }
  if (args.stdin) {
    auto all = read_all_utf8(streams.in);
    if (!all.ok()) return std::move(all).take_error();
    if (Status s = label_text_item(args.raw, args.compact, labeler, "--stdin", all.value(), streams); !s)
      return s;
  }
  for (const auto& path : args.paths) {
    if (Status s = label_path(args, labeler, path, streams); !s) return s;
  }
  return {};
}

}  // namespace fenx
