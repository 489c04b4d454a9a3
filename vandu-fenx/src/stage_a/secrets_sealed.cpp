#include "stage_a/secrets_sealed.h"

#include <algorithm>
#include <string_view>

#include "stage_a/text_scan.h"

namespace fenx {

namespace {

constexpr std::string_view kSealedMapping = "encryptedData:";

const GatedPattern kSealedMappingRow{"encryptedData:", {.needs = {"encryptedData:"}}};

bool is_identifier_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool is_sealed_value(std::string_view text, uint64_t value_start) {
  constexpr size_t kMaxLookBack = 4096;
  auto line_start = [&](size_t at) {
    size_t nl = text.rfind('\n', at == 0 ? 0 : at - 1);
    return at == 0 || nl == std::string_view::npos ? 0 : nl + 1;
  };
  auto indent_at = [&](size_t start) {
    size_t i = start;
    while (i < text.size() && (text[i] == ' ' || text[i] == '-')) ++i;
    return i;
  };
  // The line from `first`, when it opens a mapping: a name and a colon
  // alone on it ("encryptedData:").
  auto opened_mapping = [&](size_t first) {
    size_t end = text.find('\n', first);
    std::string_view line =
        text.substr(first, end == std::string_view::npos ? std::string_view::npos : end - first);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    const bool name =
        line.size() > 1 && line.back() == ':' &&
        std::all_of(line.begin(), line.end() - 1, [](char c) { return is_identifier_char(c) || c == '-'; });
    return name ? line : std::string_view();
  };
  size_t start = line_start(value_start);
  const size_t own = indent_at(start) - start;
  const size_t floor = value_start > kMaxLookBack ? value_start - kMaxLookBack : 0;
  // The parent is the nearest line above that is indented less. Text taken
  // out of a PDF has lost its indentation: there the parent is the nearest
  // mapping opened on a line of its own, when no line between is indented.
  while (start > floor) {
    start = line_start(start - 1);
    const size_t first = indent_at(start);
    if (first >= text.size() || text[first] == '\n' || text[first] == '\r') continue;
    const size_t indent = first - start;
    if (own == 0) {
      if (indent > 0) return false;
      std::string_view opened = opened_mapping(first);
      if (!opened.empty()) return opened == kSealedMapping;
      continue;
    }
    if (indent >= own) continue;
    return text.substr(first).starts_with(kSealedMapping);
  }
  return false;
}

}  // namespace

const GatedPattern& sealed_mapping_gated_pattern() { return kSealedMappingRow; }

const Regex& sealed_mapping_pattern() {
  static const Regex pattern = Regex::compile_builtin(kSealedMappingRow.text);
  return pattern;
}

void drop_sealed_values(const TextScan& scan, std::vector<SecretMatch>& found) {
  static const PatternGate gate = compile_gate(kSealedMappingRow);
  if (found.empty() || !scan.may_match(gate, scan.whole())) return;
  const std::string_view text = scan.text();
  bool sealed = false;
  scan.for_each(sealed_mapping_pattern(), gate, scan.whole(), [&](const RegexMatch&) {
    sealed = true;
    return false;
  });
  if (!sealed) return;
  std::erase_if(found, [&](const SecretMatch& m) { return is_sealed_value(text, m.start); });
}

}  // namespace fenx
