/*
 * Implements the post-processor kinds and builds them from JSON through a type table. process
 * receives one encoding, or two for a pair. TemplateProcessing and ClsSepProcessing join the parts
 * into a single encoding, adding special tokens and setting type ids, and added_tokens reports how
 * many tokens they add. OffsetsOnly only retags the second part. Sequence chains steps, and each
 * step sees the parts the previous step left, so a step that follows a joining step receives one
 * part.
 */
#include "post_processors.h"

#include <map>
#include <string>

#include "json_fields.h"

namespace fenx::tok {

void mark_second_sequence(std::vector<Encoding>& parts) {
  // With a single part nothing changes; otherwise only the second part's type ids are set to 1.
  if (parts.size() > 1)
    for (auto& t : parts[1].type_ids) t = 1;
}

namespace {

// The ids that one named special token expands to. A name may stand for several ids.
struct SpecialEntry {
  std::vector<uint32_t> ids;
};

// A template item: a special token (by name) or sequence 0 / 1.
struct TemplateItem {
  // When is_sequence is set, sequence (0 for A, 1 for B) selects the part and special is empty.
  // Otherwise special names an entry of the specials map. type_id applies to every token the item
  // produces.
  bool is_sequence;
  size_t sequence;
  std::string special;
  uint32_t type_id;
};

class TemplateProcessing : public PostProcessor {
 public:
  TemplateProcessing(std::vector<TemplateItem> single, std::vector<TemplateItem> pair,
                     std::map<std::string, SpecialEntry, std::less<>> specials)
      : single_(std::move(single)), pair_(std::move(pair)), specials_(std::move(specials)) {}

  // Sums the id counts of the special items in the chosen template; sequence items add nothing.
  // Every name was checked against this same map by parse_template.
  size_t added_tokens(bool pair) const override {
    size_t n = 0;
    for (const auto& item : pair ? pair_ : single_)
      if (!item.is_sequence) n += specials_.at(item.special).ids.size();
    return n;
  }

  void process(std::vector<Encoding>& parts, bool add_special_tokens) const override {
    // The pair template is chosen whenever more than one part is present. An empty pair template
    // with two parts therefore yields an empty encoding.
    const auto& items = parts.size() > 1 ? pair_ : single_;
    Encoding out;
    for (const auto& item : items) {
      if (item.is_sequence) {
        // A B item is skipped when only one part is given.
        if (item.sequence >= parts.size()) continue;
        // Copying lets the same part appear twice in a template with different type ids, without
        // one retagging affecting the other.
        Encoding seq = parts[item.sequence];
        for (auto& t : seq.type_ids) t = item.type_id;
        out.append(seq);
      } else if (add_special_tokens) {
        for (uint32_t id : specials_.at(item.special).ids) out.push(id, item.type_id, true);
      }
    }
    // parts ends up holding exactly one encoding.
    parts.assign(1, std::move(out));
  }

 private:
  std::vector<TemplateItem> single_, pair_;
  std::map<std::string, SpecialEntry, std::less<>> specials_;
};

// [CLS] A [SEP] and [CLS] A [SEP] B [SEP] (Bert), or <s> A </s> and
// <s> A </s> </s> B </s> (Roberta).
class ClsSepProcessing : public PostProcessor {
 public:
  ClsSepProcessing(uint32_t cls, uint32_t sep, bool double_sep, uint32_t second_type)
      : cls_(cls), sep_(sep), double_sep_(double_sep), second_type_(second_type) {}

  // Bert adds [CLS] and [SEP], plus one [SEP] after B. Roberta adds one more separator before B,
  // giving 4 for a pair.
  size_t added_tokens(bool pair) const override { return pair ? (double_sep_ ? 4 : 3) : 2; }

  void process(std::vector<Encoding>& parts, bool add_special_tokens) const override {
    // Without special tokens the parts are still joined, and the second is retagged to
    // second_type_. The first part keeps its existing type ids.
    if (!add_special_tokens) {
      Encoding out = parts[0];
      if (parts.size() > 1) {
        Encoding second = parts[1];
        for (auto& t : second.type_ids) t = second_type_;
        out.append(second);
      }
      parts.assign(1, std::move(out));
      return;
    }
    Encoding out;
    out.push(cls_, 0, true);
    for (auto& t : parts[0].type_ids) t = 0;
    out.append(parts[0]);
    out.push(sep_, 0, true);
    if (parts.size() > 1) {
      // Roberta's extra separator carries second_type_, which make_cls_sep sets to 0 for Roberta,
      // so every Roberta token gets type 0. Bert gives B and its closing [SEP] type 1.
      if (double_sep_) out.push(sep_, second_type_, true);
      for (auto& t : parts[1].type_ids) t = second_type_;
      out.append(parts[1]);
      out.push(sep_, second_type_, true);
    }
    parts.assign(1, std::move(out));
  }

 private:
  uint32_t cls_, sep_;
  bool double_sep_;
  uint32_t second_type_;
};

// A step that changes only offsets, which these encodings do not carry; the
// second sequence of a pair gets type id 1, as without any post-processor.
class OffsetsOnly : public PostProcessor {
 public:
  size_t added_tokens(bool) const override { return 0; }
  void process(std::vector<Encoding>& parts, bool) const override { mark_second_sequence(parts); }
};

class Sequence : public PostProcessor {
 public:
  explicit Sequence(std::vector<std::unique_ptr<PostProcessor>> steps) : steps_(std::move(steps)) {}
  size_t added_tokens(bool pair) const override {
    size_t n = 0;
    // The total is the sum of what each chained step adds.
    for (const auto& s : steps_) n += s->added_tokens(pair);
    return n;
  }
  void process(std::vector<Encoding>& parts, bool add_special_tokens) const override {
    for (const auto& s : steps_) s->process(parts, add_special_tokens);
  }

 private:
  std::vector<std::unique_ptr<PostProcessor>> steps_;
};

using Made = Result<std::unique_ptr<PostProcessor>>;

Result<std::vector<TemplateItem>> parse_template(
    const JsonValue* list, const std::map<std::string, SpecialEntry, std::less<>>& specials) {
  std::vector<TemplateItem> items;
  // An absent or null template gives an empty item list, and process then emits an empty encoding
  // for that case.
  if (!list || list->is_null()) return items;
  if (!list->is_array()) return make_error("a template must be a list");
  for (const JsonValue& entry : list->items()) {
    const JsonValue* special = entry.find("SpecialToken");
    const JsonValue* sequence = entry.find("Sequence");
    // When an entry has both keys, SpecialToken is used.
    const JsonValue* body = special ? special : sequence;
    if (!body || !body->is_object())
      return make_error("a template item must be a SpecialToken or a Sequence");
    // A missing id defaults to "". It then fails the checks below unless the specials map has an
    // entry under the empty name.
    auto id = field_string(*body, "id", "");
    auto type_id = field_u32(*body, "type_id", 0);
    if (!id) return std::move(id).take_error();
    if (!type_id) return std::move(type_id).take_error();
    if (special) {
      if (!specials.count(*id)) return make_error("template special token \"" + *id + "\" has no ids");
      items.push_back({false, 0, *id, *type_id});
    } else if (*id == "A" || *id == "B") {
      // "A" selects part 0 and "B" selects part 1.
      items.push_back({true, *id == "A" ? 0u : 1u, "", *type_id});
    } else {
      return make_error("template sequence must be \"A\" or \"B\"");
    }
  }
  return items;
}

Made make_template(const JsonValue& v) {
  std::map<std::string, SpecialEntry, std::less<>> specials;
  // A missing or non-object special_tokens leaves the map empty, so any template that names a
  // special token fails to parse.
  if (const JsonValue* st = v.find("special_tokens"); st && st->is_object()) {
    for (const JsonValue& m : st->items()) {
      const JsonValue* ids = m.find("ids");
      if (!ids || !ids->is_array())
        return make_error("template special token \"" + std::string(m.key()) + "\" has no ids");
      SpecialEntry e;
      for (const JsonValue& id : ids->items()) {
        // Each id must pass is_u32 before the cast, so an id that does not fit in 32 bits is
        // rejected rather than truncated.
        if (!id.is_u32()) return make_error("template special token ids must be integers");
        e.ids.push_back(static_cast<uint32_t>(id.as_number()));
      }
      // A repeated name overwrites the earlier entry.
      specials[std::string(m.key())] = std::move(e);
    }
  }
  // specials is complete before the templates are parsed, because parse_template checks each name
  // against it.
  auto single = parse_template(v.find("single"), specials);
  if (!single) return std::move(single).take_error();
  auto pair = parse_template(v.find("pair"), specials);
  if (!pair) return std::move(pair).take_error();
  return std::unique_ptr<PostProcessor>(
      std::make_unique<TemplateProcessing>(std::move(*single), std::move(*pair), std::move(specials)));
}

// Reads ["token", id].
Result<uint32_t> token_pair_id(const JsonValue& v, std::string_view key) {
  const JsonValue* p = v.find(key);
  // Only the id at index 1 is read; the token text at index 0 is not inspected.
  if (!p || !p->is_array() || p->items().size() != 2 || !p->items()[1].is_u32())
    return make_error("\"" + std::string(key) + "\" must be [token, id]");
  return static_cast<uint32_t>(p->items()[1].as_number());
}

Made make_cls_sep(const JsonValue& v, bool roberta) {
  auto cls = token_pair_id(v, "cls");
  auto sep = token_pair_id(v, "sep");
  if (!cls) return std::move(cls).take_error();
  if (!sep) return std::move(sep).take_error();
  // Roberta gets the double separator and type 0 for the second sequence; Bert gets a single
  // separator and type 1.
  return std::unique_ptr<PostProcessor>(
      std::make_unique<ClsSepProcessing>(*cls, *sep, roberta, roberta ? 0 : 1));
}

Made make_sequence(const JsonValue& v) {
  const JsonValue* list = v.find("processors");
  if (!list || !list->is_array()) return make_error("Sequence post-processor needs a \"processors\" list");
  std::vector<std::unique_ptr<PostProcessor>> steps;
  for (const JsonValue& item : list->items()) {
    auto step = make_post_processor(item);
    if (!step) return std::move(step).take_error();
    // A null entry builds to nullptr and is dropped.
    if (*step) steps.push_back(std::move(*step));
  }
  return std::unique_ptr<PostProcessor>(std::make_unique<Sequence>(std::move(steps)));
}

constexpr ComponentMaker<PostProcessor> kMakers[] = {
    {"TemplateProcessing", make_template},
    {"BertProcessing", [](const JsonValue& v) { return make_cls_sep(v, false); }},
    {"RobertaProcessing", [](const JsonValue& v) { return make_cls_sep(v, true); }},
    {"ByteLevel",
     [](const JsonValue&) { return Made(std::unique_ptr<PostProcessor>(std::make_unique<OffsetsOnly>())); }},
    {"Sequence", make_sequence},
};

}  // namespace

Result<std::unique_ptr<PostProcessor>> make_post_processor(const JsonValue& v) {
  return make_component(v, kMakers, "post-processor");
}

}  // namespace fenx::tok
