// Documents and request streams that a clipboard folder or a background
// enricher hands to fenx, each made by the test: markup bombs, scripts that
// never end, pages and paragraphs without line breaks, texts dense with
// personal data, damaged UTF-16, bytes that are not UTF-8, signals and full
// disks. Each costs bounded work, gives page text only, and gets exactly one
// answer; the items around it are never lost.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../fixtures/document_fixtures.h"
#include "address_sanitizer.h"
#include "extraction/tidy_text.h"
#include "interactive_program.h"
#include "run_program.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testsupport::ProgramResult;
using testsupport::ProgramRun;
using testsupport::TempDir;

constexpr std::string_view kEmptyParagraph =
    "<a:p><a:r><a:rPr lang=\"en-US\" dirty=\"0\"/><a:t></a:t></a:r></a:p>";
// A record's entity list is bounded (see the README): this many, and the
// first of each type that appears only further on.
constexpr size_t kMaxRecordEntities = 10'000;
// An answer waits on classification of a few megabytes at below-normal
// priority on a possibly busy machine; the bound only keeps a hung program
// from hanging the test.
constexpr int kAnswerTimeoutMs = 120'000;

// A presentation whose slides hold only empty elements: a few hundred
// kilobytes that inflate to hundreds of megabytes.
std::string markup_bomb_pptx(int slides, uint64_t slide_bytes) {
  std::vector<fixtures::RepeatedMember> members = {
      {"[Content_Types].xml", "", "x", 0, "<Types/>"},
      {"ppt/presentation.xml", "", "x", 0, "<p:presentation/>"},
  };
  for (int i = 1; i <= slides; ++i)
    members.push_back({"ppt/slides/slide" + std::to_string(i) + ".xml", "<p:sld><p:cSld><p:spTree>",
                       std::string(kEmptyParagraph), slide_bytes, "</p:spTree></p:cSld></p:sld>"});
  return fixtures::deflated_zip(members);
}

// Words on one line, `bytes` long, wrapped in inline markup.
std::string line_free_html(size_t bytes) {
  std::string html = "<!DOCTYPE html><html><body><p>";
  for (size_t i = 0; html.size() < bytes; ++i)
    html += "<span>word" + std::to_string(i % 1000) + " text</span> ";
  return html + "</p></body></html>";
}

std::string luhn_number(uint64_t seed) {
  std::string digits = "4";
  for (int i = 0; i < 14; ++i) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    digits.push_back(static_cast<char>('0' + (seed >> 60) % 10));
  }
  int sum = 0;
  for (size_t i = 0; i < digits.size(); ++i) {
    int d = digits[digits.size() - 1 - i] - '0';
    if (i % 2 == 0) d = d * 2 > 9 ? d * 2 - 9 : d * 2;
    sum += d;
  }
  digits.push_back(static_cast<char>('0' + (10 - sum % 10) % 10));
  return digits;
}

// A text made almost wholly of e-mail addresses and card numbers.
std::string dense_personal_data(size_t bytes) {
  std::string text;
  for (uint64_t i = 0; text.size() < bytes; ++i)
    text += "user" + std::to_string(i) + "@example.com " + luhn_number(i) + "\n";
  return text;
}

std::string utf16le(const std::u16string& units) {
  std::string bytes = "\xFF\xFE";
  for (char16_t unit : units) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

const std::u16string kUtf16Words = u"Meeting notes about the quarterly roadmap review";

std::string request_for(const fs::path& path) { return json{{"path", path.string()}}.dump() + "\n"; }

class Documents : public ::testing::Test {
 protected:
  ProgramResult fenx(const std::vector<std::string>& args, const std::string& input = "") const {
    ProgramRun run;
    run.executable = FENX_EXE;
    run.args = args;
    run.stdin_text = input;
    run.env["HOME"] = home.path().string();
    run.env["VANDU_FENX_HOME"] = home.path().string();
    return testsupport::run_program(run);
  }
  std::map<std::string, std::optional<std::string>> env() const {
    return {{"HOME", home.path().string()}, {"VANDU_FENX_HOME", home.path().string()}};
  }
  json classify_file(const fs::path& path) const {
    ProgramResult r = fenx({"classify", "--no-ml", "--compact", path.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    return r.status == 0 ? json::parse(r.out) : json();
  }
  TempDir home;
  TempDir files;
};

// The markup bomb is an office file without text; each kind of HTML trap
// gives the page text and nothing else.
TEST_F(Documents, MarkupBombAndHtmlTrapsGivePageTextOnly) {
  const json bomb = classify_file(files.write("bomb.pptx", markup_bomb_pptx(8, 48u << 20)));
  EXPECT_EQ(bomb["mime"], "application/vnd.openxmlformats-officedocument.presentationml.presentation");
  EXPECT_FALSE(bomb.contains("extracted_text"));
  EXPECT_NE(bomb["provenance"].dump().find("magic:office"), std::string::npos);

  struct Page {
    const char* name;
    std::string html;
  };
  const std::string page = "<!DOCTYPE html><html><body><p>Visible words of the page</p>";
  const std::vector<Page> pages = {
      {"end tag with a blank", page + "<script>var hidden_a = 1;</script ><p>Closing words</p>"},
      {"end tag with a line break", page + "<script>var hidden_a = 1;</script\n><p>Closing words</p>"},
      {"unclosed script", page + "<script>var hidden_a = 1; // and the rest of the file"},
      {"script past ten megabytes",
       page + "<script>" + std::string(11'000'000, 'h') + "</script><p>Closing</p>"},
      {"template", page + "<template><p>hidden_a template</p></template>"},
      {"noscript", page + "<noscript>hidden_a fallback</noscript>"},
      {"comment holding >", page + "<!-- a > hidden_a --><p>Closing words</p>"},
      {"attribute holding >", page + "<p title=\"x > hidden_a\" data-y='hidden_a>'>Closing words</p>"},
  };
  for (const Page& p : pages) {
    const json record = classify_file(files.write("page.html", p.html));
    ASSERT_TRUE(record.contains("extracted_text")) << p.name;
    const std::string text = record["extracted_text"];
    EXPECT_EQ(record["mime"], "text/html") << p.name;
    EXPECT_EQ(text.rfind("Visible words of the page", 0), 0u) << p.name << ": " << text.substr(0, 200);
    EXPECT_EQ(text.find("hidden_a"), std::string::npos) << p.name;
    EXPECT_EQ(text.find("hhhh"), std::string::npos) << p.name;
    EXPECT_EQ(text.find('<'), std::string::npos) << p.name;
  }
}

// Extracted text is capped inside a line too: a paragraph or a page written
// without line breaks.
TEST_F(Documents, TextWithoutLineBreaksIsCapped) {
  std::string paragraph;
  while (paragraph.size() < 1'100'000) paragraph += "one long paragraph of words ";
  const json docx = classify_file(files.write("paragraph.docx", fixtures::docx({paragraph})));
  ASSERT_TRUE(docx.contains("extracted_text"));
  EXPECT_LE(docx["extracted_text"].get<std::string>().size(), fenx::kExtractedTextLimit);

  ProgramResult r =
      fenx({"classify", "--no-ml", "--compact", files.write("page.html", line_free_html(40'000'000))});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_LT(r.out.size(), 2 * fenx::kExtractedTextLimit);
  const json html = json::parse(r.out);
  EXPECT_LE(html["extracted_text"].get<std::string>().size(), fenx::kExtractedTextLimit);
  EXPECT_GT(html["extracted_text"].get<std::string>().size(), fenx::kExtractedTextCap);
}

// A text dense with personal data: the record lists a bounded number of
// entities, and every kind found still counts for the labels.
TEST_F(Documents, DensePersonalDataGivesABoundedRecord) {
  std::string text = dense_personal_data(5'000'000);
  text += "call +1 415 555 0100 or see DE89 3704 0044 0532 0130 00\n";
  ProgramResult r = fenx({"classify", "--no-ml", "--compact", files.write("dense.txt", text)});
  ASSERT_EQ(r.status, 0) << r.err;
  const json record = json::parse(r.out);
  const json& entities = record["entities"];
  EXPECT_GE(entities.size(), kMaxRecordEntities);
  EXPECT_LE(entities.size(), kMaxRecordEntities + 8);
  std::set<std::string> types;
  for (const json& e : entities) types.insert(e["type"].get<std::string>());
  EXPECT_TRUE(types.count("EMAIL")) << entities.dump().substr(0, 300);
  EXPECT_TRUE(types.count("CREDIT_CARD")) << entities.dump().substr(0, 300);
  EXPECT_TRUE(types.count("IBAN")) << entities.dump().substr(entities.dump().size() - 500);
  EXPECT_EQ(record["labels"], json::array({"pii_present"}));
  EXPECT_LT(r.out.size(), 4'000'000u);
}

// The peak memory of classifying a dense 25 MB text stays within a few times
// its size (the figures are in the benchmark's report).
TEST_F(Documents, DensePersonalDataBoundedMemory) {
  // The sanitizer's shadow memory and allocator add to the peak in
  // proportion to what is allocated: the bound is the release build's.
  if (test_support::kAddressSanitizer)
    GTEST_SKIP() << "peak memory is measured without the address sanitizer";
  constexpr size_t kTextBytes = 25'000'000;
  // The text itself, a copy made while looking for secrets wrapped across
  // lines, 16 bytes for each of the million findings, and the program.
  constexpr long kPeakBudgetKiB = 3 * kTextBytes / 1024 + 16 * 1024;
  const fs::path path = files.write("dense.txt", dense_personal_data(kTextBytes));
  ProgramResult r = fenx({"classify", "--no-ml", "--compact", path.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  EXPECT_LT(usage.ru_maxrss, kPeakBudgetKiB);
}

// One unreadable path stops the run, but every record made before it is
// printed, each as its item is done.
TEST_F(Documents, RecordsBeforeAnUnreadablePathArePrinted) {
  std::vector<std::string> args = {"classify", "--no-ml", "--compact"};
  for (int i = 0; i < 500; ++i)
    args.push_back(
        files.write("good" + std::to_string(i) + ".txt", "note number " + std::to_string(i)).string());
  const fs::path missing = files.path() / "missing.txt";
  args.push_back(missing.string());
  args.push_back(files.write("after.txt", "never classified").string());
  ProgramResult r = fenx(args);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "error: read " + missing.string() + ": No such file or directory (os error 2)\n");
  std::vector<std::string> lines;
  for (size_t at = 0; at < r.out.size();) {
    const size_t lf = r.out.find('\n', at);
    ASSERT_NE(lf, std::string::npos);
    lines.push_back(r.out.substr(at, lf - at));
    at = lf + 1;
  }
  ASSERT_EQ(lines.size(), 500u);
  for (size_t i = 0; i < lines.size(); ++i)
    EXPECT_EQ(json::parse(lines[i])["preview"], "note number " + std::to_string(i));
}

// UTF-16 with a flaw is text: decoded, the flaw a replacement character.
TEST_F(Documents, Utf16WithAFlawIsText) {
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    const char* name;
    std::string bytes;
    std::string preview;
  };
  const std::string words = "Meeting notes about the quarterly roadmap review";
  const std::vector<Case> cases = {
      {"odd trailing byte", utf16le(kUtf16Words) + "x", words + fffd},
      {"lone high surrogate", utf16le(kUtf16Words + u'\xD83D'), words + fffd},
      {"lone low surrogate inside", utf16le(u"Meeting\xDE00 notes about the quarterly roadmap review"),
       "Meeting" + fffd + " notes about the quarterly roadmap review"},
  };
  for (const Case& c : cases) {
    const json record = classify_file(files.write("notes.txt", c.bytes));
    EXPECT_EQ(record["mime"], "text/plain") << c.name;
    EXPECT_EQ(record["preview"], c.preview) << c.name;
  }
}

// Every line of a stream mixing good requests with every kind of bad one,
// and with the documents above, gets exactly one JSON line, in order; the
// process keeps running to the end of its input.
TEST_F(Documents, ResidentModeAnswersEveryLineOfAMixedStream) {
  std::string deep = "{\"extra\":";
  for (int i = 0; i < 5000; ++i) deep += "[";
  const fs::path missing = files.path() / "missing.txt";
  struct Line {
    std::string bytes;
    std::string expect;  // "record:<preview>", "error:<start of the message>", or "record" alone
  };
  const std::vector<Line> lines = {
      {R"({"text":"first request"})", "record:first request"},
      {"\xff\xfe", "error:bad request: stream did not contain valid UTF-8 at line 1 column 1"},
      {"{\"text\":\"caf\xe9\"}", "error:bad request: stream did not contain valid UTF-8 at line 1 column 13"},
      {R"({"text": })", "error:bad request: expected value"},
      {R"({"text": 5})", "error:bad request: invalid type"},
      {R"({"kind": null, "text": "x"})", "error:bad request: invalid type"},
      {std::string("{\"text\":\"a\0b\"}", 14), "error:bad request: control character"},
      {deep, "error:bad request: recursion limit exceeded"},
      {"{}", "error:request needs `text` or `path`"},
      {request_for(missing).substr(0, request_for(missing).size() - 1), "error:read " + missing.string()},
      {request_for(files.write("bomb.pptx", markup_bomb_pptx(2, 48u << 20))), "record"},
      {request_for(files.write("unclosed.html", "<!DOCTYPE html><p>Visible words here</p><script>" +
                                                    std::string(3'000'000, 's'))),
       "record:Visible words here"},
      {request_for(files.write("wide.html", line_free_html(8'000'000))), "record"},
      {request_for(files.write("paragraph.docx", fixtures::docx({std::string(600'000, 'w')}))), "record"},
      {request_for(files.write("dense.txt", dense_personal_data(1'000'000))), "record"},
      {request_for(files.write("flawed.txt", utf16le(kUtf16Words) + "x")), "record"},
      {"   ", ""},
      {R"({"text":"last request"})", "record:last request"},
  };
  std::string input;
  for (const Line& line : lines) {
    input += line.bytes;
    if (input.back() != '\n') input += '\n';
  }
  testsupport::InteractiveProgram fenx(FENX_EXE, {"classify", "--no-ml", "--serve"}, env());
  fenx.write(input);
  for (const Line& line : lines) {
    if (line.expect.empty()) continue;
    auto answer = fenx.read_line(kAnswerTimeoutMs);
    ASSERT_TRUE(answer) << line.expect << "\n" << fenx.err();
    const json got = json::parse(*answer);
    EXPECT_LT(answer->size(), 2 * fenx::kExtractedTextLimit + 2'000'000) << line.expect;
    if (line.expect.rfind("error:", 0) == 0) {
      ASSERT_TRUE(got.contains("error")) << line.expect << "\n" << answer->substr(0, 300);
      EXPECT_EQ(got["error"].get<std::string>().rfind(line.expect.substr(6), 0), 0u) << got["error"];
    } else {
      ASSERT_TRUE(got.contains("item_id")) << line.expect << "\n" << answer->substr(0, 300);
      if (line.expect.size() > 7) EXPECT_EQ(got["preview"], line.expect.substr(7));
    }
  }
  EXPECT_EQ(fenx.finish(kAnswerTimeoutMs), 0) << fenx.err();
  EXPECT_EQ(fenx.remaining_out(), "");
}

// Where the process sleeps, as the kernel names it.
std::string wait_channel(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/wchan");
  std::string name;
  std::getline(in, name);
  return name;
}

// A stop signal that arrives while an answer is being written ends the
// process only once the line is whole; one that arrives between answers ends
// it at once. Either way the reader never sees half a line.
TEST_F(Documents, StopSignalsNeverCutAnAnswerLine) {
  std::string page = "<!DOCTYPE html><html><body>";
  for (int i = 0; page.size() < 400'000; ++i) page += "<p>paragraph " + std::to_string(i) + " of words</p>\n";
  const fs::path html = files.write("long.html", page);
  for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    testsupport::InteractiveProgram fenx(FENX_EXE, {"classify", "--no-ml", "--serve"}, env());
    fenx.write(R"({"text":"warm up"})"
               "\n");
    ASSERT_TRUE(fenx.read_line(kAnswerTimeoutMs));
    // The answer (over 100 KB) fills the pipe, which the test does not read
    // yet: the program waits in the middle of writing it.
    fenx.write(request_for(html));
    bool writing = false;
    for (int i = 0; i < 2000 && !writing; ++i) {
      writing = wait_channel(fenx.pid()).find("pipe_write") != std::string::npos;
      if (!writing) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(writing) << wait_channel(fenx.pid());
    ASSERT_EQ(::kill(fenx.pid(), signal_number), 0);
    auto answer = fenx.read_line(kAnswerTimeoutMs);
    ASSERT_TRUE(answer) << fenx.remaining_out().size();
    EXPECT_GT(answer->size(), 100'000u);
    EXPECT_NO_THROW((void)json::parse(*answer));
    EXPECT_EQ(fenx.finish(kAnswerTimeoutMs), 128 + signal_number);
    EXPECT_EQ(fenx.remaining_out(), "");
  }
  // Between answers: at once, and nothing written.
  testsupport::InteractiveProgram idle(FENX_EXE, {"classify", "--no-ml", "--serve"}, env());
  idle.write(R"({"text":"one"})"
             "\n");
  ASSERT_TRUE(idle.read_line(kAnswerTimeoutMs));
  ASSERT_EQ(::kill(idle.pid(), SIGTERM), 0);
  EXPECT_EQ(idle.finish(kAnswerTimeoutMs), 128 + SIGTERM);
  EXPECT_EQ(idle.remaining_out(), "");
}

}  // namespace
