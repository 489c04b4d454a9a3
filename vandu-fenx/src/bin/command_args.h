#pragma once
// The typed command line: what each command receives once its arguments have
// been parsed and checked. Handlers are written against these records only.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "models/speed.h"
#include "tags/binding_defaults.h"

namespace fenx {

struct ClassifyArgs {
  std::vector<std::filesystem::path> paths;  // in argument order
  std::optional<std::string> text;
  bool stdin = false;
  bool serve = false;
  std::string kind = "auto";  // one of "auto", "string", "image", "file"
  bool offline = false;
  bool no_ml = false;
  bool no_ocr = false;
  bool no_image_tags = false;
  bool label = false;
  // Accepted so that older callers keep working; no command reads them.
  std::optional<std::string> enrich_detail;
  bool enrich_objects = false;
  bool vectors = false;
  bool compact = false;
};

struct EmbedArgs {
  std::optional<std::string> query;
  bool serve = false;
  bool compact = false;
};

struct ModelsDownload {
  bool label = false;
};
struct ModelsStatus {};
struct ModelsPath {};
struct PruneArgs {
  bool deep = false;
  bool dry_run = false;
  bool json = false;
};
using ModelsCommand = std::variant<ModelsDownload, ModelsStatus, ModelsPath, PruneArgs>;

struct EvalArgs {
  std::filesystem::path manifest;
  std::optional<std::filesystem::path> report;
  std::optional<std::filesystem::path> json;
  std::optional<uint64_t> limit;
  bool offline = false;
  bool no_ml = false;
};

struct DoctorCommand {};
struct TaxonomyCommand {};

struct RulesInit {};
struct RulesTest {
  std::string text;
};
using RulesCommand = std::variant<RulesInit, RulesTest>;

struct BoundArgs {
  float threshold = kDefaultTagThreshold;
  uint32_t min_count = kDefaultTagMinCount;
  bool reconcile = false;
  bool compact = false;
};
struct TagsVectors {
  bool compact = false;
};
using TagsCommand = std::variant<BoundArgs, TagsVectors>;

struct PromptsBake {
  std::optional<std::filesystem::path> out;
};
using PromptsCommand = std::variant<PromptsBake>;

struct LabelArgs {
  std::vector<std::filesystem::path> paths;  // in argument order
  std::optional<std::string> text;
  bool stdin = false;
  bool offline = false;
  bool raw = false;
  bool compact = false;
};

// One alternative per command, in the order of the help listing and of the
// dispatch. `rules` without a subcommand carries no RulesCommand.
using Command = std::variant<ClassifyArgs, EmbedArgs, ModelsCommand, EvalArgs, DoctorCommand, TaxonomyCommand,
                             std::optional<RulesCommand>, TagsCommand, PromptsCommand, LabelArgs>;

// The parsed command line.
struct Cli {
  Speed speed = Speed::balanced;
  Command command;
};

}  // namespace fenx
