// The generated secret corpora (tests/data/secrets_corpus: make_corpus.py,
// second_corpus.py and third_corpus.py, each written apart from the others
// so that a rule fitted to one shows up as misses on the next; credentials
// of many providers in many syntaxes, and look-alikes) run
// through `fenx classify` as people and the desktop application run it:
// literal texts, the resident mode, and .txt, .docx, .html and .pdf files,
// the PDFs made by a real PDF toolchain. No record may hold a secret, nor
// any run of kLeakWindow of its characters beyond its published prefix;
// nearly every secret is reported and nearly no look-alike.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "run_program.h"
#include "secret_records.h"
#include "temp_dir.h"

namespace {

using testsupport::ProgramResult;
using testsupport::ProgramRun;
using testsupport::TempDir;

// A record leaks when it holds this many consecutive characters of a secret's private part that
// the item's other text lacks.
constexpr size_t kLeakWindow = 8;
// With 400 secrets, at least 0.97 × 400 = 388 must be reported; with 350 secrets, 339.5, so 340.
constexpr double kMinReportedShare = 0.97;
// With 300 look-alikes, at most 0.01 × 300 = 3 may be reported; with 130, only 1.
constexpr double kMaxFalseShare = 0.01;
// The corpus generators and make_pdfs.py run as arguments of this interpreter, never as
// executables of their own.
constexpr const char* kPython = "/usr/bin/python3";

using secret_records::Item;
using secret_records::Record;

// Line breaks are removed from both the secret and the record's strings before windows are
// compared, so a token wrapped over two lines still leaks.
constexpr secret_records::LeakRule kLeakRule{kLeakWindow, true};

// Unlike secret_records::run_fenx, this sets no VANDU_FENX_HOME and feeds no input.
ProgramResult run(std::vector<std::string> args, const std::string& exe) {
  ProgramRun r;
  r.executable = exe;
  r.args = std::move(args);
  return testsupport::run_program(r);
}

// Each corpus, made once per test program in a folder of its own.
struct Corpus {
  TempDir dir;
  std::vector<Item> secrets;
  std::vector<Item> lookalikes;
  std::vector<const Item*> all;
};

const Corpus& corpus(const std::string& generator) {
  static std::map<std::string, std::unique_ptr<Corpus>> made;
  std::unique_ptr<Corpus>& c = made[generator];
  if (c) return *c;
  c = std::make_unique<Corpus>();
  auto r = run({std::string(FENX_TEST_DATA_DIR) + "/secrets_corpus/" + generator, c->dir.path().string()},
               kPython);
  EXPECT_EQ(r.status, 0) << r.err;
  c->secrets = secret_records::load_items((c->dir.path() / "secrets.tsv").string(), false);
  c->lookalikes = secret_records::load_items((c->dir.path() / "lookalikes.tsv").string(), false);
  for (const Item& item : c->secrets) c->all.push_back(&item);
  for (const Item& item : c->lookalikes) c->all.push_back(&item);
  return *c;
}

// Secrets and reported are counted per secret. Look-alikes and false reports are counted per item.
struct Tally {
  size_t secrets = 0;
  size_t reported = 0;
  size_t lookalikes = 0;
  size_t false_reports = 0;
  std::vector<std::string> leaks;
  std::vector<std::string> misses;
  std::vector<std::string> false_items;
};

// `offsets`: the entities' spans refer to the item's own text.
void check(const Item& item, const std::string& line, bool offsets, Tally& tally) {
  // Leaks are looked for in every item's record, look-alikes included. For a look-alike, any
  // SECRET entity is a false report.
  Record record = secret_records::parse_record(line);
  std::vector<std::string> leaks = secret_records::leaked_windows(item, record, kLeakRule);
  // Only the first leaking window of the item is named.
  if (!leaks.empty()) tally.leaks.push_back(item.kind + "/" + item.context + " \"" + leaks.front() + "\"");
  if (item.secrets.empty()) {
    ++tally.lookalikes;
    if (!record.secrets.empty()) {
      ++tally.false_reports;
      tally.false_items.push_back(item.context + ": " + item.text.substr(0, 120));
    }
    return;
  }
  for (const secret_records::Secret& secret : item.secrets) {
    ++tally.secrets;
    // Without offsets, the spans refer to text extracted from a file and cannot be matched to the
    // item. A secret then counts as reported when the record leaks nothing and holds at least one
    // SECRET entity, so every secret of one item gets the same verdict.
    const bool reported =
        offsets ? secret_records::covered(secret, record) : leaks.empty() && !record.secrets.empty();
    tally.reported += reported ? 1 : 0;
    if (!reported) tally.misses.push_back(item.kind + "/" + item.context + ": " + item.text.substr(0, 120));
  }
}

void expect_tally(const std::string& road, const Tally& t) {
  std::printf("%s: secrets reported %zu/%zu, records leaking %zu, look-alikes reported %zu/%zu\n",
              road.c_str(), t.reported, t.secrets, t.leaks.size(), t.false_reports, t.lookalikes);
  // Each leak is its own failure. Misses and false reports only fail through the shares, and their
  // lists are printed.
  for (const std::string& leak : t.leaks) ADD_FAILURE() << road << " leaks " << leak;
  EXPECT_GE(static_cast<double>(t.reported), kMinReportedShare * static_cast<double>(t.secrets)) << road;
  EXPECT_LE(static_cast<double>(t.false_reports), kMaxFalseShare * static_cast<double>(t.lookalikes)) << road;
  for (const std::string& miss : t.misses) std::printf("  %s missed %s\n", road.c_str(), miss.c_str());
  for (const std::string& item : t.false_items) std::printf("  %s reported %s\n", road.c_str(), item.c_str());
}

// A corpus's generator and how broad it claims to be.
struct CorpusClaim {
  std::string generator;
  size_t min_secrets = 0;
  size_t min_providers = 0;
  size_t min_syntaxes = 0;
  size_t min_lookalikes = 0;
};

// gtest builds a fresh fixture for each test, so every test gets its own home and files folders,
// while the corpus is shared.
class SecretsCorpusE2e : public ::testing::TestWithParam<CorpusClaim> {
 protected:
  const Corpus& corpus() const { return ::corpus(GetParam().generator); }

  ProgramResult fenx(std::vector<std::string> args, std::string input = "") {
    return secret_records::run_fenx(std::move(args), home.path().string(), std::move(input));
  }

  // Files are named by their index in corpus().all, so the nth argument, the nth output line and
  // the nth item agree.
  std::vector<std::string> write_files(const std::string& extension) {
    std::vector<std::string> paths;
    size_t n = 0;
    for (const Item* item : corpus().all) {
      std::string name = "item" + std::to_string(n++);
      std::string content = secret_records::file_content(*item, extension);
      paths.push_back(files.write(name + "." + (extension == "pdf" ? "txt" : extension), content).string());
    }
    // For PDFs, plain .txt files are written first and make_pdfs.py converts the folder. Each path
    // then drops "txt" for "pdf", e.g. "item0.txt" becomes "item0.pdf".
    if (extension == "pdf") {
      auto r = run({std::string(FENX_TEST_DATA_DIR) + "/secrets_corpus/make_pdfs.py", files.path().string()},
                   kPython);
      EXPECT_EQ(r.status, 0) << r.err;
      for (std::string& path : paths) path = path.substr(0, path.size() - 3) + "pdf";
    }
    return paths;
  }

  void classify_files(const std::string& extension) {
    // One process classifies every file and prints one compact line per path, in argument order.
    std::vector<std::string> args = {"classify", "--no-ml", "--compact"};
    for (const std::string& path : write_files(extension)) args.push_back(path);
    auto r = fenx(args);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines = secret_records::lines_of(r.out);
    ASSERT_EQ(lines.size(), corpus().all.size()) << extension;
    Tally tally;
    for (size_t i = 0; i < lines.size(); ++i) check(*corpus().all[i], lines[i], false, tally);
    expect_tally(extension, tally);
  }

  TempDir home;
  TempDir files;
};

// Providers are counted as distinct kinds and syntaxes as distinct contexts.
TEST_P(SecretsCorpusE2e, CorpusIsBroad) {
  std::set<std::string> providers;
  std::set<std::string> syntaxes;
  for (const Item& item : corpus().secrets) {
    ASSERT_FALSE(item.secrets.empty()) << item.kind << "/" << item.context;
    providers.insert(item.kind);
    syntaxes.insert(item.context);
  }
  EXPECT_GE(corpus().secrets.size(), GetParam().min_secrets);
  EXPECT_GE(providers.size(), GetParam().min_providers);
  EXPECT_GE(syntaxes.size(), GetParam().min_syntaxes);
  EXPECT_GE(corpus().lookalikes.size(), GetParam().min_lookalikes);
  for (const Item& item : corpus().lookalikes) EXPECT_TRUE(item.secrets.empty()) << item.text;
}

// Each item runs in a process of its own, with its text passed as an argument, so spans are
// offsets into item->text.
TEST_P(SecretsCorpusE2e, LiteralTexts) {
  Tally tally;
  for (const Item* item : corpus().all) {
    auto r = fenx({"classify", "--no-ml", "--compact", "--text=" + item->text});
    ASSERT_EQ(r.status, 0) << r.err;
    check(*item, r.out, true, tally);
  }
  expect_tally("text", tally);
}

TEST_P(SecretsCorpusE2e, ResidentMode) {
  // Every item goes in as one JSON request line on stdin, and one record line is expected per
  // request, in the same order.
  auto r = fenx({"classify", "--no-ml", "--serve"}, secret_records::text_requests(corpus().all));
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> lines = secret_records::lines_of(r.out);
  ASSERT_EQ(lines.size(), corpus().all.size());
  Tally tally;
  for (size_t i = 0; i < lines.size(); ++i) check(*corpus().all[i], lines[i], true, tally);
  expect_tally("resident", tally);
}

TEST_P(SecretsCorpusE2e, TextFiles) { classify_files("txt"); }
TEST_P(SecretsCorpusE2e, HtmlFiles) { classify_files("html"); }
TEST_P(SecretsCorpusE2e, WordFiles) { classify_files("docx"); }
TEST_P(SecretsCorpusE2e, PdfFiles) { classify_files("pdf"); }

// The third corpus claims fewer secrets and look-alikes but 150 syntaxes.
INSTANTIATE_TEST_SUITE_P(Corpora, SecretsCorpusE2e,
                         ::testing::Values(CorpusClaim{"make_corpus.py", 400, 60, 20, 300},
                                           CorpusClaim{"second_corpus.py", 400, 60, 20, 300},
                                           CorpusClaim{"third_corpus.py", 350, 60, 150, 130}),
                         [](const ::testing::TestParamInfo<CorpusClaim>& param) {
                           // The test name is the generator's name up to its first dot, e.g.
                           // "make_corpus.py" becomes "make_corpus".
                           return param.param.generator.substr(0, param.param.generator.find('.'));
                         });

}  // namespace
