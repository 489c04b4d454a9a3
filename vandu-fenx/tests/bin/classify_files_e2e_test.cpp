// `fenx classify --no-ml` on documents, archives and images as a user drops
// them on the program: the kind, the text when there is some, and never a crash.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "../fixtures/compound_fixtures.h"
#include "../fixtures/damaged_corpus.h"
#include "../fixtures/document_fixtures.h"
#include "../fixtures/image_fixtures.h"
#include "run_program.h"
#include "temp_dir.h"

namespace {

using nlohmann::json;
using testsupport::TempDir;

// Each test gets its own temporary home and input directories, and both are created fresh for
// every test. classify points VANDU_FENX_HOME at a "home" folder inside the fixture's own
// directory, so runs do not share that directory across tests.
class ClassifyFilesE2e : public ::testing::Test {
 protected:
  // Options come first and the paths follow in the order given, so records can be matched to
  // inputs. The result is returned unchecked: the caller decides what status and output it
  // expects.
  testsupport::ProgramResult classify(const std::vector<std::string>& paths) {
    testsupport::ProgramRun run;
    run.executable = FENX_EXE;
    run.args = {"classify", "--no-ml", "--compact"};
    run.args.insert(run.args.end(), paths.begin(), paths.end());
    run.env["VANDU_FENX_HOME"] = (home.path() / "home").string();
    return testsupport::run_program(run);
  }

  // Writes the bytes under the given name, classifies that single path and parses standard output
  // as one JSON value. With --compact a single input gives one line. json::parse throws on
  // anything else, which fails the test. The status and stderr checks are non-fatal, so the record
  // is still parsed after a bad run.
  json classify_one(const std::string& name, const std::string& bytes) {
    auto path = files.write(name, bytes).string();
    auto r = classify({path});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    return json::parse(r.out);
  }

  // Holds the "home" subdirectory handed to the program through the environment.
  TempDir home;
  // Receives every input file a test writes, under the name the test chooses.
  TempDir files;
};

// Scores as the record prints them (the shortest form of the 32-bit value).
json row(const std::string& stage, const std::string& signal, double score) {
  // nlohmann compares numbers exactly. A 32-bit 0.35 widened to double is 0.3499999940395355.
  // Because the record prints the shortest form "0.35", it parses back to the same double as the
  // literal passed here.
  return json{{"stage", stage}, {"signal", signal}, {"score", score}};
}

// Two pages become two text blocks. Once text is found, the file vote drops to 0.35, against the
// 0.9 a PDF without text gets in the next test. Only provenance[0] is checked, so later votes from
// text stages are allowed.
TEST_F(ClassifyFilesE2e, PdfWithTextIsReadAndKeepsAWeakFileVote) {
  json r = classify_one("report.pdf", fixtures::pdf({{"Quarterly report for the board"}, {"Revenue grew"}}));
  EXPECT_EQ(r["source_kind"], "file");
  EXPECT_EQ(r["mime"], "application/pdf");
  // Pages are set apart by an empty line.
  EXPECT_EQ(r["extracted_text"], "Quarterly report for the board\n\nRevenue grew");
  EXPECT_EQ(r["preview"], "Quarterly report for the board");
  EXPECT_EQ(r["provenance"][0], row("A-file", "magic:pdf:fallback", 0.35));
}

TEST_F(ClassifyFilesE2e, PdfWithoutTextLayerIsAPdfFile) {
  // One page with no text: the key is absent rather than set to an empty string, and the lone 0.9
  // magic vote makes the primary category file_pdf.
  json r = classify_one("scan.pdf", fixtures::pdf({{}}));
  EXPECT_EQ(r["category"]["primary"], "file_pdf");
  EXPECT_FALSE(r.contains("extracted_text"));
  EXPECT_EQ(r["provenance"], json::array({row("A-file", "magic:pdf", 0.9)}));
}

// Paragraphs are joined by a single newline, unlike PDF pages, which are separated by an empty
// line.
TEST_F(ClassifyFilesE2e, WordDocumentGivesItsParagraphs) {
  json r = classify_one("letter.docx", fixtures::docx({"Dear reader of this letter", "Kind regards"}));
  EXPECT_EQ(r["mime"], "application/vnd.openxmlformats-officedocument.wordprocessingml.document");
  EXPECT_EQ(r["extracted_text"], "Dear reader of this letter\nKind regards");
  EXPECT_EQ(r["provenance"][0], row("A-file", "magic:office:fallback", 0.35));
}

// The libraries that only documents need are bound on the first document:
// a run on a text never loads them, which is most of what its start costs.
// The loader names each library it maps when asked to (LD_DEBUG).
TEST_F(ClassifyFilesE2e, DocumentLibrariesLoadOnlyForDocuments) {
  // Each name is matched as a substring after "file=". "libpoppler" has no ".so", so any poppler
  // library file name counts.
  const std::vector<std::string> document_libraries = {"libzip.so", "libcrypto.so", "libpoppler"};
  // The result lists the names found in the order of document_libraries, not the order the loader
  // mapped them.
  auto loaded_by = [&](std::vector<std::string> args) {
    testsupport::ProgramRun run;
    run.executable = FENX_EXE;
    run.args = std::move(args);
    run.env["VANDU_FENX_HOME"] = (home.path() / "home").string();
    run.env["LD_DEBUG"] = "files";
    auto r = testsupport::run_program(run);
    EXPECT_EQ(r.status, 0) << r.err;
    // Without this guard, a loader that ignored LD_DEBUG would give an empty list and the text
    // case would pass for the wrong reason.
    EXPECT_NE(r.err.find("file="), std::string::npos) << "the loader did not report the libraries it mapped";
    std::vector<std::string> found;
    for (const auto& name : document_libraries)
      if (r.err.find("file=" + name) != std::string::npos) found.push_back(name);
    return found;
  };
  EXPECT_EQ(loaded_by({"classify", "--no-ml", "--text", "Meeting at 10:30 with jane about the Q3 budget"}),
            std::vector<std::string>{});
  // Only the zip-based document is classified here, so poppler must stay out of the list.
  const auto letter = files.write("letter.docx", fixtures::docx({"Dear reader of this letter"})).string();
  // libzip brings the cryptography library in with it.
  EXPECT_EQ(loaded_by({"classify", "--no-ml", "--compact", letter}),
            (std::vector<std::string>{"libzip.so", "libcrypto.so"}));
  const auto report = files.write("report.pdf", fixtures::pdf({{"Quarterly report for the board"}})).string();
  EXPECT_EQ(loaded_by({"classify", "--no-ml", "--compact", report}), std::vector<std::string>{"libpoppler"});
}

// A zip holding one stored entry is an archive. Compound files are told apart by their stream
// name: "WordDocument" gives the Word mime with an office vote, while "Workbook" gives the Excel
// mime but only a binary vote.
TEST_F(ClassifyFilesE2e, ArchivesAndLegacyOfficeFilesAreClassifiedByKind) {
  json zip = classify_one("notes.zip", fixtures::build_zip({fixtures::stored("notes.txt", "hello")}));
  EXPECT_EQ(zip["category"]["primary"], "file_archive");
  EXPECT_EQ(zip["vandu_tags"], json::array({"file", "archive"}));
  json doc = classify_one("old.doc", fixtures::compound_file({"WordDocument"}));
  EXPECT_EQ(doc["mime"], "application/msword");
  EXPECT_EQ(doc["provenance"], json::array({row("A-file", "magic:office", 0.9)}));
  json xls = classify_one("old.xls", fixtures::compound_file({"Workbook"}));
  EXPECT_EQ(xls["mime"], "application/vnd.ms-excel");
  EXPECT_EQ(xls["provenance"], json::array({row("A-file", "magic:binary", 0.9)}));
}

// A JSON file gets text/plain, no extracted text and no A-file vote, so its bytes are treated as
// text input. HTML with visible body text keeps text/html and yields only that text. HTML whose
// only content is a script falls back to text/plain with nothing extracted.
TEST_F(ClassifyFilesE2e, JsonAndHtmlFilesTakeTheTextRoad) {
  json data = classify_one("data.json", R"({"name": "value", "list": [1, 2, 3]})");
  EXPECT_EQ(data["mime"], "text/plain");
  EXPECT_FALSE(data.contains("extracted_text"));
  // If provenance were empty, this loop would check nothing and still pass.
  for (const auto& vote : data["provenance"]) EXPECT_NE(vote["stage"], "A-file");
  json page =
      classify_one("page.html", "<!DOCTYPE html><html><body><p>Welcome to the page</p></body></html>");
  EXPECT_EQ(page["mime"], "text/html");
  EXPECT_EQ(page["extracted_text"], "Welcome to the page");
  json script = classify_one("app.html", "<html><script>start();</script></html>");
  EXPECT_EQ(script["mime"], "text/plain");
  EXPECT_FALSE(script.contains("extracted_text"));
}

// A 1920x1080 PNG without EXIF gets the screenshot vote. A camera tag in a PNG and a date tag in a
// JPEG both give the same exif_camera_tags vote of 0.75.
TEST_F(ClassifyFilesE2e, ImagesVoteOnPhotoOrScreenshot) {
  json screen = classify_one("screen.png", fixtures::png(1920, 1080));
  EXPECT_EQ(screen["source_kind"], "image");
  EXPECT_EQ(screen["mime"], "image/png");
  EXPECT_EQ(screen["provenance"], json::array({row("A-image", "no_exif+screen_dims", 0.7)}));
  const std::string make = fixtures::exif_tiff({{0x010F, "Acme"}}, {});
  json camera_png = classify_one("camera.png", fixtures::png_with_exif(64, 48, make));
  EXPECT_EQ(camera_png["provenance"], json::array({row("A-image", "exif_camera_tags", 0.75)}));
  const std::string date = fixtures::exif_tiff({}, {{0x9003, "2024:03:01 12:00:00"}});
  json camera_jpeg = classify_one("camera.jpg", fixtures::jpeg_with_exif(64, 48, date));
  EXPECT_EQ(camera_jpeg["category"]["primary"], "photo");
  EXPECT_EQ(camera_jpeg["provenance"], json::array({row("A-image", "exif_camera_tags", 0.75)}));
}

TEST_F(ClassifyFilesE2e, UndecodableImageIsABinaryFile) {
  // The explicit length keeps exactly the eight signature bytes, followed by data that cannot be
  // decoded.
  json r = classify_one("broken.png", std::string("\x89PNG\r\n\x1A\n", 8) + "not really image data");
  EXPECT_EQ(r["mime"], "image/png");
  // The mime comes from the signature, but the failed decode turns the result into a file vote of
  // 0.6.
  EXPECT_EQ(r["provenance"], json::array({row("A-file", "image_decode_failed", 0.6)}));
  // None of these timing keys appear, so no later stage ran on the image that failed to decode.
  EXPECT_FALSE(r["timing_ms"].contains("ocr"));
  EXPECT_FALSE(r["timing_ms"].contains("stage_b"));
  EXPECT_FALSE(r["timing_ms"].contains("enrichment"));
}

// Each valid sample is damaged with damaged_variants(sample, 7), and every third variant (indices
// 0, 3, 6, …) is kept. All of them are classified in a single run, which must exit with status 0
// and print one record per path.
TEST_F(ClassifyFilesE2e, FolderOfDamagedFilesGivesOneRecordEach) {
  std::vector<std::string> paths;
  for (const auto& sample : fixtures::valid_samples()) {
    auto variants = fixtures::damaged_variants(sample, 7);
    for (size_t i = 0; i < variants.size(); i += 3) {
      // The name is the count taken before push_back, giving 0, 1, 2, …. Names therefore stay
      // unique across samples.
      paths.push_back(files.write("damaged/" + std::to_string(paths.size()), variants[i].bytes).string());
    }
  }
  auto r = classify(paths);
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream lines(r.out);
  std::string line;
  size_t records = 0;
  // Every line must parse as JSON, so a partial or garbled line fails the test rather than being
  // skipped.
  while (std::getline(lines, line)) {
    json record = json::parse(line);
    EXPECT_TRUE(record.contains("category"));
    ++records;
  }
  EXPECT_EQ(records, paths.size());
}

}  // namespace
