/*
 * Runs http_download against a loopback HTTPS server whose CA is supplied through FENX_CA_BUNDLE.
 * The tests check the progress log format, the minimum size, the digest check, the redirect limit,
 * the refusal of plain http and the timeout limits. Failed downloads leave any earlier destination
 * file untouched, and every failure except the timeout also leaves no .part file behind. The
 * remaining tests cover the helpers the download relies on: sha256_file, naming of the temporary
 * file, parsing of Content-Length and megabyte formatting.
 */
#include "models/http_download.h"

#include <gtest/gtest.h>

#include <sstream>

#include "https_server.h"
#include "models/registry.h"
#include "models/sha256_file.h"
#include "scoped_env.h"
#include "temp_dir.h"

namespace fenx {
namespace {

namespace fs = std::filesystem;

class HttpDownloadTest : public ::testing::Test {
 protected:
  // The certificates must exist before the environment variable and the server are set up, because
  // both use files from certs_.
  void SetUp() override {
    ASSERT_TRUE(testing::make_test_certificates(certs_.path()));
    env_.set("FENX_CA_BUNDLE", (certs_.path() / "ca.pem").string());
    server_ = std::make_unique<testing::HttpsTestServer>(certs_.path());
    ASSERT_TRUE(server_->running());
  }

  // The log is cleared first, so each assertion sees only this download's lines. By default there
  // is no minimum size, no digest and default limits.
  Status fetch(const std::string& path, const fs::path& destination, uint64_t min_size = 0,
               std::optional<std::string_view> digest = std::nullopt, const TransferLimits& limits = {}) {
    log_.str("");
    return http_download(server_->url(path), destination, min_size, digest, log_, limits);
  }

  // A download writes to a .part file beside its destination, and this checks that no such file is
  // left in dir_.
  bool nothing_temporary() const {
    for (const auto& entry : fs::directory_iterator(dir_.path()))
      if (entry.path().extension() == ".part") return false;
    return true;
  }

  testsupport::TempDir certs_;
  testsupport::TempDir dir_;
  testing::ScopedEnv env_;
  std::unique_ptr<testing::HttpsTestServer> server_;
  std::ostringstream log_;
};

TEST_F(HttpDownloadTest, SmallBodyPrintsOneHundredPercentAndDone) {
  const fs::path destination = dir_.path() / "ppocrv6-keys.txt";
  Status status = fetch("/bytes/5000", destination, 5000);
  ASSERT_TRUE(status) << status.error();
  // 5000 bytes shows as 0.0 MB. A body this small yields a single 100% line before the done line.
  EXPECT_EQ(log_.str(), "  100% (0.0 / 0.0 MB)\n  done (0.0 MB)\n");
  EXPECT_EQ(fs::file_size(destination), 5000u);
  EXPECT_TRUE(nothing_temporary());
}

TEST_F(HttpDownloadTest, ProgressClimbsInStepsOfAtLeastTenPercent) {
  const fs::path destination = dir_.path() / "ppocrv6-det.onnx";
  // 3,000,000 bytes prints as 3.0 MB in both the progress lines and the done line.
  Status status = fetch("/bytes/3000000", destination, 1);
  ASSERT_TRUE(status) << status.error();
  std::istringstream lines(log_.str());
  std::string line;
  std::vector<std::string> all;
  while (std::getline(lines, line)) all.push_back(line);
  ASSERT_GE(all.size(), 2u);
  EXPECT_EQ(all.back(), "  done (3.0 MB)");
  EXPECT_EQ(all[all.size() - 2], "  100% (3.0 / 3.0 MB)");
  int last = 0;
  // Every line except the last, done, line is a progress line. The percentage is read after the
  // two-space indent and must rise by at least 10 from the previous line.
  for (size_t i = 0; i + 1 < all.size(); ++i) {
    int percent = std::atoi(all[i].c_str() + 2);
    EXPECT_GE(percent, last + 10) << all[i];
    EXPECT_NE(all[i].find("% ("), std::string::npos) << all[i];
    EXPECT_NE(all[i].find(" / 3.0 MB)"), std::string::npos) << all[i];
    last = percent;
  }
}

TEST_F(HttpDownloadTest, NoContentLengthPrintsOnlyTheDoneLine) {
  Status status = fetch("/nolength/260000", dir_.path() / "eng.traineddata", 1);
  ASSERT_TRUE(status) << status.error();
  // Without a length, no percentage can be computed. 260,000 bytes is 0.26 MB, which rounds to
  // 0.3.
  EXPECT_EQ(log_.str(), "  done (0.3 MB)\n");
}

TEST_F(HttpDownloadTest, TooSmallLeavesNoTemporaryFile) {
  const fs::path destination = dir_.path() / "model_quantized.onnx_data";
  Status status = fetch("/bytes/999", destination, 1000);
  ASSERT_FALSE(status);
  // The message gives the received size and the required minimum, and uses the ≥ sign.
  EXPECT_EQ(status.error(), "file too small (999 bytes, expected \u2265 1000)");
  EXPECT_FALSE(fs::exists(destination));
  EXPECT_TRUE(nothing_temporary());
}

TEST_F(HttpDownloadTest, BodyCutShortKeepsTheOldFile) {
  const fs::path destination = dir_.write("ppocrv6-rec.onnx", "old contents");
  // The server ends the body early. The old destination contents must survive and the temporary
  // file must be removed.
  Status status = fetch("/short/500000/1000", destination, 100);
  ASSERT_FALSE(status);
  EXPECT_FALSE(status.error().empty());
  EXPECT_EQ(dir_.read("ppocrv6-rec.onnx"), "old contents");
  EXPECT_TRUE(nothing_temporary());
}

TEST_F(HttpDownloadTest, ErrorStatusIsReportedWithItsCode) {
  const fs::path destination = dir_.write("ppocrv6-rec.onnx", "old contents");
  for (const char* code : {"404", "500"}) {
    Status status = fetch(std::string("/status/") + code, destination);
    ASSERT_FALSE(status);
    // The error is the fixed prefix followed by the numeric status code, and nothing is written
    // for either code.
    EXPECT_EQ(status.error(), std::string("http status: ") + code);
  }
  EXPECT_EQ(dir_.read("ppocrv6-rec.onnx"), "old contents");
  EXPECT_TRUE(nothing_temporary());
}

TEST_F(HttpDownloadTest, TenRedirectsAreFollowedAndElevenAreNot) {
  const fs::path destination = dir_.path() / "a.bin";
  // Exactly ten hops are allowed. The eleventh fails with a message mentioning redirects and
  // creates no file.
  Status ten = fetch("/redirect/10", destination, 100);
  ASSERT_TRUE(ten) << ten.error();
  EXPECT_EQ(fs::file_size(destination), 100u);
  Status eleven = fetch("/redirect/11", dir_.path() / "b.bin");
  ASSERT_FALSE(eleven);
  EXPECT_NE(eleven.error().find("redirects"), std::string::npos) << eleven.error();
  EXPECT_FALSE(fs::exists(dir_.path() / "b.bin"));
}

TEST_F(HttpDownloadTest, PlainHttpIsRefusedAlsoOnARedirect) {
  Status redirected = fetch("/to-http", dir_.path() / "a.bin");
  ASSERT_FALSE(redirected);
  EXPECT_NE(redirected.error().find("http"), std::string::npos) << redirected.error();
  log_.str("");
  std::string plain = server_->base();
  // Replacing the first five characters, "https", with "http" gives a plain URL to the same host
  // and port.
  plain.replace(0, 5, "http");
  Status direct = http_download(plain + "/bytes/10", dir_.path() / "b.bin", 0, std::nullopt, log_);
  EXPECT_FALSE(direct);
  EXPECT_FALSE(fs::exists(dir_.path() / "a.bin"));
  EXPECT_FALSE(fs::exists(dir_.path() / "b.bin"));
}

TEST_F(HttpDownloadTest, ACertificateFromAnUntrustedAuthorityFails) {
  // The server's certificate is not signed by the other CA, so verification fails. After unsetting
  // the variable the test CA is no longer trusted, so the download still fails.
  env_.set("FENX_CA_BUNDLE", (certs_.path() / "other-ca.pem").string());
  Status other = fetch("/bytes/10", dir_.path() / "a.bin");
  ASSERT_FALSE(other);
  EXPECT_NE(other.error().find("certificate"), std::string::npos) << other.error();
  env_.unset("FENX_CA_BUNDLE");
  EXPECT_FALSE(fetch("/bytes/10", dir_.path() / "a.bin"));
  EXPECT_FALSE(fs::exists(dir_.path() / "a.bin"));

  // A bundle path that does not exist is named in the error.
  env_.set("FENX_CA_BUNDLE", (certs_.path() / "missing.pem").string());
  Status missing = fetch("/bytes/10", dir_.path() / "a.bin");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("missing.pem"), std::string::npos) << missing.error();
}

TEST_F(HttpDownloadTest, AStalledServerEndsByTimeOutAndKeepsThePartialTemporaryFile) {
  const fs::path destination = dir_.path() / "model_quantized.onnx_data";
  // Unlike the other failures, a timeout keeps the partial .part file, here holding 10 bytes,
  // while the destination is still never created.
  Status status = fetch("/stall/100000", destination, 0, std::nullopt, TransferLimits{5, 1});
  ASSERT_FALSE(status);
  EXPECT_FALSE(fs::exists(destination));
  EXPECT_EQ(fs::file_size(dir_.path() / "model_quantized.part"), 10u);
}

TEST_F(HttpDownloadTest, ALibraryWithTheWrongDigestIsRefusedAndTheOldOneKept) {
  const fs::path destination = dir_.write("libonnxruntime.so.1", "old library");
  // The served bytes do not match kOnnxRuntimeSha256. The error starts with the destination's file
  // name, and the old library is kept.
  Status wrong = fetch("/bytes/2000", destination, 1000, kOnnxRuntimeSha256);
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error().rfind("libonnxruntime.so.1: SHA-256 digest does not match", 0), 0u)
      << wrong.error();
  EXPECT_EQ(dir_.read("libonnxruntime.so.1"), "old library");
  EXPECT_TRUE(nothing_temporary());

  // The digest of a file of 2000 zero bytes is accepted for the same URL, which shows that this
  // path serves zero bytes.
  const fs::path zeros = dir_.write("zeros.bin", std::string(2000, '\0'));
  auto digest = sha256_file(zeros);
  ASSERT_TRUE(digest) << digest.error();
  Status right = fetch("/bytes/2000", destination, 1000, *digest);
  ASSERT_TRUE(right) << right.error();
  EXPECT_EQ(fs::file_size(destination), 2000u);
}

TEST_F(HttpDownloadTest, TemporaryFileThatCannotBeCreated) {
  Status status = fetch("/bytes/10", dir_.path() / "no-such-folder" / "a.bin");
  ASSERT_FALSE(status);
  // The error is only the system's text for the failed creation, with no path added.
  EXPECT_EQ(status.error(), "No such file or directory");
}

// The digest that downloads are checked against, on the published test
// messages of SHA-256 and on a file longer than one read.
TEST(Sha256File, KnownDigests) {
  // The same file name is reused, and each write replaces the previous message.
  testsupport::TempDir dir;
  const std::pair<std::string, const char*> cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& [content, expected] : cases) {
    auto digest = sha256_file(dir.write("message.bin", content));
    ASSERT_TRUE(digest) << digest.error();
    EXPECT_EQ(*digest, expected) << content.size() << " bytes";
  }
  auto missing = sha256_file(dir.path() / "no-such-file");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "No such file or directory");
}

TEST(HttpDownloadNames, TemporaryNameReplacesTheLastExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"model_quantized.onnx_data", "model_quantized.part"},
      {"ppocrv6-det.onnx", "ppocrv6-det.part"},
      {"embeddinggemma-300m.tokenizer.json", "embeddinggemma-300m.tokenizer.part"},
      {"libonnxruntime.so.1", "libonnxruntime.so.part"},
  };
  // Only the last extension is replaced, so libonnxruntime.so.1 becomes libonnxruntime.so.part and
  // a name with no dot after the stem keeps its stem.
  for (const auto& [name, part] : cases)
    EXPECT_EQ(temporary_download_path(fs::path("/m") / name), fs::path("/m") / part) << name;
}

TEST(HttpDownloadNames, ContentLengthValues) {
  const std::pair<const char*, std::optional<uint64_t>> cases[] = {
      {"1234", 1234},
      {" \t42 ", 42},
      {"+7", 7},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"-5", std::nullopt},
      {"", std::nullopt},
      {"12a", std::nullopt},
      {"18446744073709551615", UINT64_MAX},
      {"18446744073709551616", std::nullopt},
      {"1\x01", std::nullopt},
  };
  // Surrounding whitespace and one leading plus are accepted. A lone sign, a minus, empty text,
  // trailing characters or control bytes give no value, and one past UINT64_MAX overflows to no
  // value.
  for (const auto& [text, value] : cases) EXPECT_EQ(parse_content_length(text), value) << text;
}

TEST(HttpDownloadNames, Megabytes) {
  // Megabytes here are 10^6 bytes shown with one decimal: 35,066,072 gives 35.1, and 249,999
  // (0.249999) rounds to 0.2.
  EXPECT_EQ(megabytes(0), "0.0");
  EXPECT_EQ(megabytes(35'066'072), "35.1");
  EXPECT_EQ(megabytes(249'999), "0.2");
}

}  // namespace
}  // namespace fenx
