// Stage-A throughput on one core.
//   stage_a_bench generate DIR [COUNT]   writes the clipboard corpus
//   stage_a_bench run DIR [--min-seconds S] [--findings FILE] [--plain 1]
// `run` analyses every file as the text road's deterministic part does
// (rule hits, secrets, personal data, text tags, the single-value test, the
// entities), repeating whole passes for at least S seconds, and prints one
// JSON line with items/s and MB/s (decimal megabytes), by the wall clock and
// by processor time (cpu_mb_per_second, steadier on a busy machine).
// --findings writes each file's secret spans as JSON lines for comparison
// with a peer scanner.
// --plain 1 searches every pattern plainly (no gates, no scanners), which
// measures what the fast paths gain; --without PART[,PART] turns off some
// of them (gates, scanners, narrowing) to measure what each part gains.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "clipboard_corpus.h"
#include "pipeline/item_context.h"
#include "pipeline/text_road.h"
#include "platform/memory.h"
#include "stage_a/secrets.h"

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

std::string json_escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

int run(const std::filesystem::path& dir, double min_seconds, const std::string& findings_path,
        fenx::PatternGates gates) {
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
  const auto start = Clock::now();
  const double cpu_start = process_cpu_seconds();
  size_t passes = 0;
  double seconds = 0;
  do {
    for (const File& f : files) sink += analyse(f.text, gates);
    ++passes;
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
  } while (seconds < min_seconds);
  const double cpu_seconds = process_cpu_seconds() - cpu_start;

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
    std::string findings;
    fenx::PatternGates gates = fenx::PatternGates::used;
    for (size_t i = 2; i + 1 < args.size(); i += 2) {
      if (args[i] == "--min-seconds") min_seconds = std::stod(args[i + 1]);
      if (args[i] == "--findings") findings = args[i + 1];
      if (args[i] == "--plain" && args[i + 1] == "1") gates = fenx::PatternGates::skipped;
      if (args[i] == "--without") {
        const std::string& parts = args[i + 1];
        if (parts.find("gates") != std::string::npos) gates.gates = false;
        if (parts.find("scanners") != std::string::npos) gates.scanners = false;
        if (parts.find("narrowing") != std::string::npos) gates.narrowing = false;
      }
    }
    return run(args[1], min_seconds, findings, gates);
  }
  std::fprintf(stderr,
               "usage: stage_a_bench generate DIR [COUNT]\n"
               "       stage_a_bench run DIR [--min-seconds S] [--findings FILE] [--plain 1]\n"
               "                             [--without gates,scanners,narrowing]\n");
  return 2;
}
