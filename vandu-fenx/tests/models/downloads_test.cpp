/*
 * Tests the model downloader against a local HTTPS server. SetUp makes test certificates. serve
 * starts a server for a list of entries, each a name with a size or, after @, a file to send, then
 * points FENX_CA_BUNDLE and FENX_MODEL_HOST at it, so each url() resolves there and names not
 * served answer 404. Each test runs fetch_model, fetch_onnxruntime, download_core_models or
 * first_run_download on models_, then checks the log in log_, the returned error and the files
 * left behind.
 */
#include "models/downloads.h"

#include <gtest/gtest.h>

#include <sstream>

#include "https_server.h"
#include "model_files.h"
#include "models/prompt_asset.h"
#include "scoped_env.h"
#include "temp_dir.h"

namespace fenx {
namespace {

namespace fs = std::filesystem;

// Notices are the lines that do not start with two spaces (progress does).
std::vector<std::string> notices(const std::string& log) {
  std::vector<std::string> lines;
  std::istringstream in(log);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("  ", 0) != 0) lines.push_back(line);
  return lines;
}

class DownloadsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(testing::make_test_certificates(certs_.path())); }

  // Must run before url, which dereferences server_.
  void serve(const std::vector<std::string>& files) {
    server_ = std::make_unique<testing::HttpsTestServer>(certs_.path(), files);
    ASSERT_TRUE(server_->running());
    env_.set("FENX_CA_BUNDLE", (certs_.path() / "ca.pem").string());
    env_.set("FENX_MODEL_HOST", server_->base());
  }

  std::string url(const std::string& name) const { return server_->url("/vandu-fenx/v1/" + name); }

  // A models folder where every core entry and the runtime are complete, and
  // the text tower when the built-in taxonomy wants it.
  void fill_core() {
    for (const ModelSpec& spec : core_model_specs()) testing::plant_spec(models_, spec);
    if (text_tower_wanted(models_)) testing::plant_spec(models_, model_spec(kImageTextTower));
    // A symlink to the test library takes the runtime's place, so nothing is copied.
    fs::create_symlink(ORT_TEST_LIBRARY, models_ / "libonnxruntime.so.1");
  }

  testsupport::TempDir certs_;
  testsupport::TempDir dir_;
  // Built from dir_, which is declared above it; members are built in declaration order, so moving
  // this line above dir_ would read an unbuilt path.
  fs::path models_ = dir_.path() / "cache" / "models";
  testing::ScopedEnv env_;
  // Declared after certs_, so it is destroyed first, before the certificate folder goes away.
  std::unique_ptr<testing::HttpsTestServer> server_;
  std::ostringstream log_;
};

TEST_F(DownloadsTest, FetchModelSkipsCompleteFilesAndStopsAtTheFirstError) {
  // b.bin is not served but is planted complete, so only a.bin and c.bin are downloaded.
  serve({"a.bin=100", "c.bin=10"});
  fs::create_directories(models_);
  testing::plant_file(models_ / "b.bin", 50);
  ModelSpec spec{"test",
                 "role",
                 "id",
                 "licence",
                 {{"a.bin", url("a.bin"), 100}, {"b.bin", url("b.bin"), 50}, {"c.bin", url("c.bin"), 10}}};
  Status first = fetch_model(models_, spec, log_);
  ASSERT_TRUE(first) << first.error();
  // Sizes print in megabytes to one decimal, so 100 bytes shows as 0.0 MB.
  EXPECT_EQ(log_.str(),
            "downloading a.bin \u2026\n  100% (0.0 / 0.0 MB)\n  done (0.0 MB)\n"
            "downloading c.bin \u2026\n  100% (0.0 / 0.0 MB)\n  done (0.0 MB)\n");
  log_.str("");
  ASSERT_TRUE(fetch_model(models_, spec, log_));
  // A second run finds every file complete and logs nothing.
  EXPECT_EQ(log_.str(), "");

  // d.bin is not served, and a.bin now expects 200 bytes, so reaching a.bin would fetch it again.
  // a.bin still holding 100 bytes shows that the failure at d.bin ended the run.
  ModelSpec missing{
      "test", "role", "id", "licence", {{"d.bin", url("d.bin"), 1}, {"a.bin", url("a.bin"), 200}}};
  Status failed = fetch_model(models_, missing, log_);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "download " + url("d.bin") + ": http status: 404");
  EXPECT_EQ(fs::file_size(models_ / "a.bin"), 100u);
}

TEST_F(DownloadsTest, FetchOnnxRuntimeChecksThePinnedLibraryAndSkipsAUsableOne) {
  serve({std::string("libonnxruntime.so.1=@") + ORT_TEST_LIBRARY});
  Status fetched = fetch_onnxruntime(models_, log_);
  ASSERT_TRUE(fetched) << fetched.error();
  const std::string log = log_.str();
  EXPECT_EQ(log.rfind("downloading onnxruntime 1.24.2 \u2026\n", 0), 0u) << log;
  // 35,066,072 bytes over 1,000,000 is 35.07, printed as 35.1.
  const std::string ending = "  100% (35.1 / 35.1 MB)\n  done (35.1 MB)\n  onnxruntime ready.\n";
  ASSERT_GE(log.size(), ending.size());
  EXPECT_EQ(log.substr(log.size() - ending.size()), ending);
  EXPECT_EQ(fs::file_size(models_ / "libonnxruntime.so.1"), 35'066'072u);
  // No partial file may be left after a successful download.
  EXPECT_FALSE(fs::exists(models_ / "libonnxruntime.so.part"));

  log_.str("");
  ASSERT_TRUE(fetch_onnxruntime(models_, log_));
  EXPECT_EQ(log_.str(), "");
}

TEST_F(DownloadsTest, ALibraryThatIsNotThePinnedOneIsNeverPutInPlace) {
  // The server sends 2,000,000 bytes that are not the expected library, so the digest check must
  // fail and neither the library nor its partial file may remain.
  serve({"libonnxruntime.so.1=2000000"});
  Status fetched = fetch_onnxruntime(models_, log_);
  ASSERT_FALSE(fetched);
  EXPECT_EQ(fetched.error().rfind("download " + url("libonnxruntime.so.1") +
                                      ": libonnxruntime.so.1: SHA-256 digest does not match",
                                  0),
            0u)
      << fetched.error();
  EXPECT_FALSE(fs::exists(models_ / "libonnxruntime.so.1"));
  EXPECT_FALSE(fs::exists(models_ / "libonnxruntime.so.part"));
}

TEST_F(DownloadsTest, FolderThatCannotBeCreated) {
  serve({});
  // A regular file named file makes the folder file/models impossible to create.
  dir_.write("file", "x");
  const fs::path folder = dir_.path() / "file" / "models";
  Status status = fetch_model(folder, model_spec(kFallbackOcrModel), log_);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().rfind("create " + folder.string() + ": ", 0), 0u) << status.error();
  // Both fetch functions fail on that folder with the same message.
  EXPECT_EQ(fetch_onnxruntime(folder, log_).error(), status.error());
}

TEST_F(DownloadsTest, CoreDownloadFetchesTheTextTowerOnlyWhenTheTaxonomyNeedsIt) {
  serve({});
  fill_core();
  // Which branch runs depends on whether this build carries a baked prompt asset.
  if (builtin_prompt_asset().empty()) {
    // Nothing baked: the built-in taxonomy's prompts need the tower too.
    ASSERT_TRUE(download_core_models(models_, log_));
    EXPECT_EQ(log_.str(), "");
    // With the tower file removed the next call must fetch it, and that fails with 404 because the
    // server serves nothing.
    fs::remove(models_ / kTextTowerFile);
    Status builtin = download_core_models(models_, log_);
    ASSERT_FALSE(builtin);
    EXPECT_EQ(log_.str(),
              "this build has no baked prompt bank \u2014 fetching the MobileCLIP2 text tower to embed the "
              "built-in taxonomy's prompts once\n"
              "downloading mobileclip2-s2.text.onnx \u2026\n");
    EXPECT_EQ(builtin.error(), "download " + url("mobileclip2-s2.text.onnx") + ": http status: 404");
    log_.str("");
  } else {
    ASSERT_TRUE(download_core_models(models_, log_));
    EXPECT_EQ(log_.str(), "");
  }

  // A two-byte taxonomy.json in the models folder counts as custom and makes the tower wanted in
  // either build.
  testing::plant_file(models_ / "taxonomy.json", 2);
  Status status = download_core_models(models_, log_);
  ASSERT_FALSE(status);
  EXPECT_EQ(log_.str(),
            "custom taxonomy.json detected \u2014 fetching the MobileCLIP2 text tower to embed its prompts\n"
            "downloading mobileclip2-s2.text.onnx \u2026\n");
  EXPECT_EQ(status.error(), "download " + url("mobileclip2-s2.text.onnx") + ": http status: 404");
}

TEST_F(DownloadsTest, FirstRunAnnouncesTheCountOfIncompleteRowsAndThenTheLabeler) {
  // Only the two OCR files are served, so the labeler download that follows them fails with 404.
  serve({"eng.traineddata=1000000", "ppocrv6-keys.txt=50000"});
  fill_core();
  ASSERT_TRUE(first_run_download(models_, false, log_));
  EXPECT_EQ(log_.str(), "");

  fs::remove(models_ / "eng.traineddata");
  fs::remove(models_ / "ppocrv6-keys.txt");
  // After the two files are removed, the notice counts 2 models, they are fetched in the order
  // shown, and with the second argument true the labeler comes after them.
  Status status = first_run_download(models_, true, log_);
  ASSERT_FALSE(status);
  EXPECT_EQ(
      notices(log_.str()),
      (std::vector<std::string>{"first run: downloading 2 model(s) to " + models_.string() +
                                    " (one-time, ~750 MB total; use --offline to skip)",
                                "downloading ppocrv6-keys.txt \u2026", "downloading eng.traineddata \u2026",
                                "--label: downloading the Qwen3.5 labeler (~666 MB, one-time)",
                                "downloading qwen35-decoder-merged.q4f16.onnx \u2026"}));
  EXPECT_EQ(status.error(), "download " + url("qwen35-decoder-merged.q4f16.onnx") + ": http status: 404");
  // The two files fetched before the failure stay complete.
  EXPECT_TRUE(spec_present(models_, model_spec(kPpOcrModel)));
  EXPECT_TRUE(spec_present(models_, model_spec(kFallbackOcrModel)));
}

}  // namespace
}  // namespace fenx
