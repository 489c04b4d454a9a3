/*
 * Truncates one or two encodings to a length budget, pads a batch to a common length, and reads
 * both settings from their JSON objects. cut trims the four per-token arrays together from one
 * side, and pad_encodings grows them together with fixed fill values, so all four keep the same
 * length. The JSON readers read every field first, using defaults for absent ones, then report the
 * first failure in a fixed order.
 */
#include "truncation_padding.h"

#include <algorithm>

#include "json_fields.h"

namespace fenx::tok {

namespace {
void cut(Encoding& e, size_t length, Side side) {
  if (e.size() <= length) return;
  auto keep = [&](std::vector<uint32_t>& v) {
    if (side == Side::right) {
      v.resize(length);
    } else {
      // A left cut keeps the last length entries.
      v.erase(v.begin(), v.end() - static_cast<std::ptrdiff_t>(length));
    }
  };
  keep(e.ids);
  keep(e.type_ids);
  keep(e.attention_mask);
  keep(e.special_tokens_mask);
}

Result<Side> parse_side(const JsonValue& obj) {
  auto name = field_string(obj, "direction", "Right");
  if (!name) return std::move(name).take_error();
  if (*name == "Right") return Side::right;
  if (*name == "Left") return Side::left;
  return make_error("unknown direction \"" + *name + "\"");
}
}  // namespace

Status truncate_encodings(Encoding& a, Encoding* b, size_t max_length, const TruncationOptions& options) {
  // A single sequence is simply cut to the budget, except that only_second has nothing to cut.
  if (!b) {
    if (options.strategy == TruncationStrategy::only_second)
      return make_error("truncation of the second sequence was asked for, but there is no second sequence");
    cut(a, max_length, options.direction);
    return {};
  }
  size_t total = a.size() + b->size();
  // Excess is how many tokens must go in total; a pair that already fits is left alone.
  if (total <= max_length) return {};
  size_t excess = total - max_length;
  switch (options.strategy) {
    case TruncationStrategy::longest_first: {
      // The shorter sequence keeps all it has when that fits in half the
      // room; otherwise each gets half and the longer one (the second, when
      // equal) the odd token.
      size_t n1 = a.size(), n2 = b->size();
      bool first_longer = n1 > n2;
      size_t shorter = first_longer ? n2 : n1;
      // Examples with max_length 10: sizes 3 and 20 keep 3 and 7; sizes 8 and 9 keep 5 and 5.
      size_t keep_shorter = std::min(shorter, max_length / 2);
      if (shorter * 2 <= max_length) keep_shorter = shorter;
      size_t keep_longer = max_length - keep_shorter;
      size_t t1 = first_longer ? keep_longer : keep_shorter;
      size_t t2 = first_longer ? keep_shorter : keep_longer;
      cut(a, t1, options.direction);
      cut(*b, t2, options.direction);
      return {};
    }
    case TruncationStrategy::only_first:
      // Refused when cutting would leave the first sequence empty. Example: a size of 4 with an
      // excess of 4 fails.
      if (a.size() <= excess)
        return make_error("the first sequence is too short to truncate to the maximum length");
      cut(a, a.size() - excess, options.direction);
      return {};
    case TruncationStrategy::only_second:
      if (b->size() <= excess)
        return make_error("the second sequence is too short to truncate to the maximum length");
      cut(*b, b->size() - excess, options.direction);
      return {};
  }
  return {};
}

void pad_encodings(std::vector<Encoding>& batch, const PaddingOptions& options) {
  size_t target = 0;
  // A fixed length wins over the batch's longest encoding. Encodings already longer than the
  // target are left uncut.
  if (options.fixed_length) {
    target = *options.fixed_length;
  } else {
    for (const Encoding& e : batch) target = std::max(target, e.size());
  }
  // Rounds up to the multiple. Example: 13 with a multiple of 8 becomes 16.
  if (options.pad_to_multiple_of > 0 && target % options.pad_to_multiple_of != 0)
    target += options.pad_to_multiple_of - target % options.pad_to_multiple_of;
  for (Encoding& e : batch) {
    if (e.size() >= target) continue;
    size_t n = target - e.size();
    auto pad = [&](std::vector<uint32_t>& v, uint32_t value) {
      if (options.direction == Side::right) {
        v.insert(v.end(), n, value);
      } else {
        v.insert(v.begin(), n, value);
      }
    };
    pad(e.ids, options.pad_id);
    pad(e.type_ids, options.pad_type_id);
    // Padding positions get attention 0 and are marked as special.
    pad(e.attention_mask, 0);
    pad(e.special_tokens_mask, 1);
  }
}

Result<std::optional<TruncationOptions>> truncation_from_json(const JsonValue& v) {
  if (v.is_null()) return std::optional<TruncationOptions>();
  if (!v.is_object()) return make_error("\"truncation\" must be an object or null");
  TruncationOptions t;
  auto max_length = field_u32(v, "max_length", 512);
  auto stride = field_u32(v, "stride", 0);
  auto strategy = field_string(v, "strategy", "LongestFirst");
  auto side = parse_side(v);
  if (!max_length) return std::move(max_length).take_error();
  if (!stride) return std::move(stride).take_error();
  if (!strategy) return std::move(strategy).take_error();
  if (!side) return std::move(side).take_error();
  t.max_length = *max_length;
  t.stride = *stride;
  t.direction = *side;
  if (*strategy == "LongestFirst") {
    t.strategy = TruncationStrategy::longest_first;
  } else if (*strategy == "OnlyFirst") {
    t.strategy = TruncationStrategy::only_first;
  } else if (*strategy == "OnlySecond") {
    t.strategy = TruncationStrategy::only_second;
  } else {
    return make_error("unknown truncation strategy \"" + *strategy + "\"");
  }
  return std::optional<TruncationOptions>(t);
}

Result<std::optional<PaddingOptions>> padding_from_json(const JsonValue& v) {
  if (v.is_null()) return std::optional<PaddingOptions>();
  if (!v.is_object()) return make_error("\"padding\" must be an object or null");
  PaddingOptions p;
  const JsonValue* strategy = v.find("strategy");
  // An object strategy must hold a u32 "Fixed"; a string must be "BatchLongest"; null or an absent
  // strategy means the batch's longest.
  if (strategy && strategy->is_object()) {
    const JsonValue* fixed = strategy->find("Fixed");
    if (!fixed || !fixed->is_u32())
      return make_error("padding strategy must be \"BatchLongest\" or {\"Fixed\": n}");
    p.fixed_length = static_cast<size_t>(fixed->as_number());
  } else if (strategy && !strategy->is_null() &&
             !(strategy->is_string() && strategy->as_string() == "BatchLongest")) {
    return make_error("padding strategy must be \"BatchLongest\" or {\"Fixed\": n}");
  }
  auto side = parse_side(v);
  auto multiple = field_u32(v, "pad_to_multiple_of", 0);
  auto id = field_u32(v, "pad_id", 0);
  auto type_id = field_u32(v, "pad_type_id", 0);
  auto token = field_string(v, "pad_token", "[PAD]");
  if (!side) return std::move(side).take_error();
  if (!multiple) return std::move(multiple).take_error();
  if (!id) return std::move(id).take_error();
  if (!type_id) return std::move(type_id).take_error();
  if (!token) return std::move(token).take_error();
  p.direction = *side;
  p.pad_to_multiple_of = *multiple;
  p.pad_id = *id;
  p.pad_type_id = *type_id;
  p.pad_token = *token;
  return std::optional<PaddingOptions>(p);
}

}  // namespace fenx::tok
