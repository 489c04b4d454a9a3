// Stage-A throughput on one core.
//   stage_a_bench generate DIR [COUNT]   writes the clipboard corpus
//   stage_a_bench run DIR [--min-seconds S | --passes N] [--findings FILE] [--plain 1]
// `run` analyses every file as the text road's deterministic part does
// (rule hits, secrets, personal data, text tags, the single-value test, the
// entities), repeating whole passes for at least S seconds, and prints one
// JSON line with items/s and MB/s (decimal megabytes), by the wall clock and
// by processor time (cpu_mb_per_second, steadier on a busy machine).
// --findings writes each file's secret spans as JSON lines for comparison
// with a peer scanner.
// --plain 1 searches every pattern plainly (no gates, no scanners), which
// measures what the fast paths gain; --without PART[,PART] turns off some
// of them (gates, scanners, narrowing, index) to measure what each part gains.
// --passes N makes exactly N passes after the first (which compiles the
// patterns) instead of timing them; with callgrind's
// --toggle-collect='*measured_pass*' the instructions counted are those of
// the N passes alone, pattern compilation and file reading left out.
// --profile FILE writes, per pattern (or Vectorscan database), its engine
// calls, the bytes they were given and their time, per pass over the corpus,
// as a tab-separated table sorted by time; detector rows carry their name.
// Timing each call costs time of its own, so the speed reported beside it is
// not comparable with a run without --profile.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "clipboard_corpus.h"
#include "pipeline/item_context.h"
#include "pipeline/text_road.h"
#include "platform/memory.h"
#include "stage_a/patterns.h"
#include "stage_a/secrets.h"
#include "stage_a/secrets_context.h"
#include "stage_a/secrets_grammar.h"
#include "util/regex_profile.h"

namespace {

constexpr size_t kDefaultCount = 600;
constexpr uint32_t kCorpusSeed = 20240315;
constexpr double kDefaultMinSeconds = 3.0;
constexpr double kBytesPerMegabyte = 1e6;

struct File {
  std::string name;
  std::string text;
};

int generate(const std::filesystem::path& dir, size_t count) {
  std::filesystem::create_directories(dir);
  size_t bytes = 0;
  for (const auto& item : fenx::bench::make_clipboard_corpus(count, kCorpusSeed)) {
    std::ofstream(dir / item.name, std::ios::binary) << item.text;
    bytes += item.text.size();
  }
  std::printf("generated %zu items, %zu bytes in %s\n", count, bytes, dir.c_str());
  return 0;
}

std::vector<File> load(const std::filesystem::path& dir) {
  std::vector<File> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    files.push_back(File{entry.path().filename().string(), bytes.str()});
  }
  std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.name < b.name; });
  return files;
}

// The processor time of this process: on a shared machine the wall clock
// also counts the time other programs held the core.
double process_cpu_seconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Everything stage A does for an item's own text; the sizes keep the work
// from being optimised away.
size_t analyse(const std::string& text, fenx::PatternGates gates) {
  static const std::vector<fenx::UserRule> kNoUserRules;
  fenx::ItemContext ctx;
  fenx::StageAOutcome outcome = fenx::run_stage_a(kNoUserRules, text, 1.0f, true, ctx, gates);
  return ctx.signals.size() + ctx.entities.size() + ctx.text_tags.size() + (outcome.single ? 1 : 0);
}

// One pass over the corpus, kept out of line so that an instruction counter
// can count the measured passes alone (see --passes).
[[gnu::noinline]] size_t measured_pass(const std::vector<File>& files, fenx::PatternGates gates) {
  size_t sink = 0;
  for (const File& f : files) sink += analyse(f.text, gates);
  return sink;
}

std::string json_escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

// The detector names of the rows whose patterns have one, by pattern text.
std::unordered_map<std::string, std::string> row_names() {
  std::unordered_map<std::string, std::string> names;
  for (const fenx::SecretDetector& row : fenx::SECRET_DETECTORS()) names[row.pattern.pattern()] = row.name;
  for (const auto* table : {&fenx::CONTEXT_SECRET_DETECTORS(), &fenx::GRAMMAR_SECRET_DETECTORS()}) {
    for (const fenx::ContextSecretDetector& row : *table) names[row.pattern.pattern()] = row.name;
  }
  const fenx::ContextSecretDetector& password = fenx::password_assignment_detector();
  names[password.pattern.pattern()] = password.name;
  for (const fenx::CodeLanguage& language : fenx::CODE_LANGUAGES()) {
    for (size_t i = 0; i < language.patterns.size(); ++i)
      names[language.patterns[i].pattern()] = std::string(language.name) + "#" + std::to_string(i + 1);
  }
  return names;
}

// One line per row: name, calls, kilobytes and milliseconds per pass, share
// of the processor time, then the pattern's text with tabs and line feeds
// shown as escapes.
void write_profile(const std::string& path, const fenx::RegexProfile& profile, size_t passes,
                   double cpu_seconds) {
  const auto names = row_names();
  std::ofstream out(path);
  out << "name\tcalls/pass\tKB/pass\tms/pass\tshare_of_cpu\tpattern\n";
  const double per_pass = 1.0 / static_cast<double>(passes);
  for (const fenx::RegexProfile::Row& row : profile.rows()) {
    auto named = names.find(row.label);
    std::string label;
    for (char c : row.label)
      label += c == '\t' ? std::string("\\t") : c == '\n' ? std::string("\\n") : std::string(1, c);
    const double ms = static_cast<double>(row.nanoseconds) * 1e-6 * per_pass;
    char line[160];
    std::snprintf(line, sizeof line, "%s\t%.1f\t%.1f\t%.3f\t%.4f\t",
                  named != names.end() ? named->second.c_str() : "-",
                  static_cast<double>(row.calls) * per_pass, static_cast<double>(row.bytes) * 1e-3 * per_pass,
                  ms, ms * 1e-3 / (cpu_seconds * per_pass));
    out << line << label << "\n";
  }
}

int run(const std::filesystem::path& dir, double min_seconds, size_t fixed_passes,
        const std::string& findings_path, const std::string& profile_path, fenx::PatternGates gates) {
  std::vector<File> files = load(dir);
  if (files.empty()) {
    std::fprintf(stderr, "no corpus files in %s\n", dir.c_str());
    return 1;
  }
  size_t bytes = 0;
  size_t sink = 0;
  for (const File& f : files) {
    bytes += f.text.size();
    sink += analyse(f.text, gates);  // first use compiles the patterns
  }
  using Clock = std::chrono::steady_clock;
  fenx::RegexProfile profile;
  if (!profile_path.empty()) fenx::set_thread_regex_profile(&profile);
  const auto start = Clock::now();
  const double cpu_start = process_cpu_seconds();
  size_t passes = 0;
  double seconds = 0;
  do {
    sink += measured_pass(files, gates);
    ++passes;
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
  } while (fixed_passes != 0 ? passes < fixed_passes : seconds < min_seconds);
  const double cpu_seconds = process_cpu_seconds() - cpu_start;
  fenx::set_thread_regex_profile(nullptr);
  if (!profile_path.empty()) write_profile(profile_path, profile, passes, cpu_seconds);

  const double items = static_cast<double>(files.size() * passes);
  std::printf(
      "{\"tool\":\"%s\",\"items\":%zu,\"bytes\":%zu,\"passes\":%zu,\"seconds\":%.3f,"
      "\"items_per_second\":%.1f,\"mb_per_second\":%.3f,\"cpu_seconds\":%.3f,\"cpu_mb_per_second\":%.3f,"
      "\"sink\":%zu}\n",
      gates == fenx::PatternGates::used      ? "fenx-stage-a"
      : gates == fenx::PatternGates::skipped ? "fenx-stage-a-plain"
                                             : "fenx-stage-a-partial",
      files.size(), bytes, passes, seconds, items / seconds,
      static_cast<double>(bytes) * static_cast<double>(passes) / seconds / kBytesPerMegabyte, cpu_seconds,
      static_cast<double>(bytes) * static_cast<double>(passes) / cpu_seconds / kBytesPerMegabyte, sink);

  if (!findings_path.empty()) {
    std::ofstream out(findings_path);
    for (const File& f : files) {
      out << "{\"file\":\"" << json_escape(f.name) << "\",\"findings\":[";
      bool first = true;
      for (const auto& m : fenx::detect_secrets(f.text)) {
        out << (first ? "" : ",") << "[" << m.start << "," << m.end << ",\"" << m.name << "\"]";
        first = false;
      }
      out << "]}\n";
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // As fenx itself runs (see app.cpp).
  fenx::platform::keep_freed_heap();
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() >= 2 && args[0] == "generate") {
    return generate(args[1], args.size() >= 3 ? std::stoul(args[2]) : kDefaultCount);
  }
  if (args.size() >= 2 && args[0] == "run") {
    double min_seconds = kDefaultMinSeconds;
    size_t passes = 0;
    std::string findings;
    std::string profile;
    fenx::PatternGates gates = fenx::PatternGates::used;
    for (size_t i = 2; i + 1 < args.size(); i += 2) {
      if (args[i] == "--min-seconds") min_seconds = std::stod(args[i + 1]);
      if (args[i] == "--passes") passes = std::stoul(args[i + 1]);
      if (args[i] == "--findings") findings = args[i + 1];
      if (args[i] == "--profile") profile = args[i + 1];
      if (args[i] == "--plain" && args[i + 1] == "1") gates = fenx::PatternGates::skipped;
      if (args[i] == "--without") {
        const std::string& parts = args[i + 1];
        if (parts.find("gates") != std::string::npos) gates.gates = false;
        if (parts.find("scanners") != std::string::npos) gates.scanners = false;
        if (parts.find("narrowing") != std::string::npos) gates.narrowing = false;
        if (parts.find("index") != std::string::npos) gates.literal_index = false;
      }
    }
    return run(args[1], min_seconds, passes, findings, profile, gates);
  }
  std::fprintf(stderr,
               "usage: stage_a_bench generate DIR [COUNT]\n"
               "       stage_a_bench run DIR [--min-seconds S | --passes N] [--findings FILE] [--plain 1]\n"
               "                             [--without gates,scanners,narrowing,index] [--profile FILE]\n");
  return 2;
}
