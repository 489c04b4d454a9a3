// The pipeline with learned stages that tests control: load warnings, the
// gating of the text model, failure notes, embeddings of masked text, the
// labeler stage and model names.
#include "pipeline/pipeline.h"

#include <gtest/gtest.h>

#include "pipeline/item_pipeline.h"
#include "record/record_writer.h"
#include "temp_dir.h"

namespace {

using namespace fenx;

struct TextCalls {
  std::vector<std::string> classified, embedded, chunked;
};

class FakeTextHead : public TextHead {
 public:
  explicit FakeTextHead(TextCalls& calls, bool fail = false) : calls_(calls), fail_(fail) {}
  const std::string& model_id() const override { return id_; }
  Result<Classified> classify_text(const std::string& text, float weight) override {
    calls_.classified.push_back(text);
    if (fail_) return make_error("head broke");
    return Classified{{make_signal("notes", 0.5f * weight, Stage::b_text, "head:notes")}, {1.0f, 0.0f}};
  }
  Result<Vector> embed_text(const std::string& text) override {
    calls_.embedded.push_back(text);
    if (fail_) return make_error("encoder broke");
    return Vector{0.0f, 1.0f};
  }
  Result<std::vector<Vector>> embed_chunks(const std::string& text) override {
    calls_.chunked.push_back(text);
    return std::vector<Vector>{{0.5f, 0.5f}};
  }

 private:
  TextCalls& calls_;
  bool fail_;
  std::string id_ = "fake-text@1";
};

class FakeLabeler : public Labeler {
 public:
  const std::string& model_id() const override { return id_; }
  Result<std::optional<LabelReply>> label_text(const std::string&) override {
    ++calls;
    return std::optional<LabelReply>(
        LabelReply{"Title with ghp_aB3dE5fG7hJ9kL1mN3pQ5rS7tU9vW1xY3z5Q", {"Deep Work", "notes"}});
  }
  Result<std::optional<LabelReply>> label_image(const DecodedImage&) override {
    return make_error("no vision");
  }
  int calls = 0;

 private:
  std::string id_ = "fake-label@1";
};

StageLoaders loaders_with(bool runtime_ok, bool text_present, bool image_present, bool labeler_present,
                          bool ocr_present, TextCalls* calls = nullptr) {
  StageLoaders l;
  l.onnxruntime_error = [=](const std::filesystem::path&) {
    return runtime_ok ? std::nullopt : std::optional<std::string>("no runtime here");
  };
  l.text_model_present = [=](const std::filesystem::path&) { return text_present; };
  l.load_text_head = [=](const std::filesystem::path&, const Taxonomy&) -> Result<std::unique_ptr<TextHead>> {
    if (!calls) return make_error("text head failed to load");
    return std::unique_ptr<TextHead>(new FakeTextHead(*calls));
  };
  l.image_model_present = [=](const std::filesystem::path&) { return image_present; };
  l.load_image_stage = [](const std::filesystem::path&,
                          const Taxonomy&) -> Result<std::unique_ptr<ImageStage>> {
    return make_error("image stage failed");
  };
  l.labeler_present = [=](const std::filesystem::path&) { return labeler_present; };
  l.load_labeler = [](const std::filesystem::path&) -> Result<std::unique_ptr<Labeler>> {
    return std::unique_ptr<Labeler>(new FakeLabeler);
  };
  l.ocr_present = [=](const std::filesystem::path&) { return ocr_present; };
  l.load_ocr = [](const std::filesystem::path&,
                  std::vector<std::string>&) -> Result<std::unique_ptr<OcrEngine>> {
    return make_error("ocr broke");
  };
  return l;
}

class PipelineTest : public ::testing::Test {
 protected:
  PipelineOptions options(bool ml, bool ocr, bool label) {
    PipelineOptions o;
    o.models_dir = dir.path();
    o.ml = ml;
    o.ocr = ocr;
    o.label = label;
    return o;
  }
  testsupport::TempDir dir;
};

TEST_F(PipelineTest, LoadWarningsFollowTheLoadOrder) {
  using V = std::vector<std::string>;
  EXPECT_EQ(
      build_pipeline(options(false, true, true), loaders_with(false, false, false, false, false)).warnings,
      V{});
  EXPECT_EQ(build_pipeline(options(true, true, true), loaders_with(false, true, true, true, false)).warnings,
            (V{"onnxruntime unavailable: no runtime here",
               "ocr models not downloaded (run `fenx models download`)"}));
  // OCR is still tried after a runtime failure: its fallback needs none.
  EXPECT_EQ(build_pipeline(options(true, true, false), loaders_with(false, true, true, true, true)).warnings,
            (V{"onnxruntime unavailable: no runtime here", "ocr unavailable: ocr broke"}));
  EXPECT_EQ(
      build_pipeline(options(true, true, true), loaders_with(true, false, false, false, false)).warnings,
      (V{"text model not downloaded (run `fenx models download`)",
         "image model not downloaded (run `fenx models download`)",
         "labeler not downloaded (run `fenx models download --label`)",
         "ocr models not downloaded (run `fenx models download`)"}));
  EXPECT_EQ(
      build_pipeline(options(true, false, false), loaders_with(true, true, true, false, false)).warnings,
      (V{"text model unavailable: text head failed to load", "image model unavailable: image stage failed"}));
}

// A request's text, known to be UTF-8, is not checked again, and gets the
// record any other text item gets: byte-order marks, line ends, scripts,
// secrets, personal data and blank texts alike.
TEST_F(PipelineTest, ATextKnownToBeUtf8GivesTheRecordOfAnyText) {
  Pipeline pipeline =
      build_pipeline(options(false, false, false), loaders_with(false, false, false, false, false));
  const std::string texts[] = {
      "",
      "   \t\n",
      "\xEF\xBB\xBF\xEF\xBB\xBFtwo marks then text",
      "line one\r\nline two\r\n",
      "token = ghp_aB3dE5fG7hJ9kL1mN3pQ5rS7tU9vW1xY3z5Q",
      "Contact jane.doe@example.com or +1 (555) 123-4567",
      "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xE6\x9D\xB1\xE4\xBA\xAC \xF0\x9F\x98\x80",
      std::string("nul\0inside", 10),
      std::string(5000, 'x') + "\nsecond line"};
  for (const std::string& text : texts) {
    auto known = classify_text(pipeline, text);
    ASSERT_TRUE(known.ok());
    ClassifiedItem checked = classify_string(pipeline, text);
    for (ClassificationRecord* record : {&known->record, &checked.record}) {
      record->created_at.clear();
      record->timing_ms = {};
    }
    EXPECT_EQ(write_record_compact(known->record), write_record_compact(checked.record)) << text;
  }
}

TEST_F(PipelineTest, TextModelVotesOnlyWhenStageADidNotDecide) {
  TextCalls calls;
  auto pipeline =
      build_pipeline(options(true, false, false), loaders_with(true, true, false, false, false, &calls));
  ASSERT_TRUE(pipeline.text_model);

  auto prose = classify_string(pipeline, "meeting notes about the roadmap for next quarter").record;
  EXPECT_EQ(calls.classified.size(), 1u);
  EXPECT_EQ(prose.model_versions.at("emb"), "fake-text@1");
  ASSERT_TRUE(prose.embeddings.text);
  EXPECT_EQ(prose.embeddings.text->dim, 2u);
  EXPECT_FALSE(prose.embeddings.text->vector) << "raw vectors only when asked for";
  EXPECT_EQ(prose.embeddings.text->ref.rfind("vec:", 0), 0u);
  EXPECT_TRUE(calls.chunked.empty()) << "chunks only with the vectors option";

  // A secret decides the text: the model only embeds its masked form.
  calls = {};
  auto secret = classify_string(pipeline, "token = ghp_aB3dE5fG7hJ9kL1mN3pQ5rS7tU9vW1xY3z5Q").record;
  EXPECT_TRUE(calls.classified.empty());
  ASSERT_EQ(calls.embedded.size(), 1u);
  EXPECT_EQ(calls.embedded[0], "token = ghp_•••• [github_token]");
  for (const auto& row : secret.provenance) EXPECT_EQ(row.signal.rfind("head:", 0), std::string::npos);

  // Three characters or fewer: nothing learned at all; a single value of up
  // to eleven characters gets no embedding either.
  calls = {};
  auto tiny = classify_string(pipeline, " ab ").record;
  auto otp = classify_string(pipeline, "123456").record;
  EXPECT_TRUE(calls.classified.empty());
  EXPECT_TRUE(calls.embedded.empty());
  EXPECT_FALSE(tiny.embeddings.text);
  EXPECT_FALSE(otp.embeddings.text);
  EXPECT_EQ(otp.model_versions.at("emb"), "fake-text@1") << "named even when it did not take part";
}

TEST_F(PipelineTest, VectorsOptionCarriesVectorsAndChunksOfTheMaskedText) {
  TextCalls calls;
  auto o = options(true, false, false);
  o.vectors = true;
  auto pipeline = build_pipeline(o, loaders_with(true, true, false, false, false, &calls));
  auto record = classify_string(pipeline, "a long enough text about gardening and tomatoes").record;
  ASSERT_TRUE(record.embeddings.text);
  EXPECT_EQ(record.embeddings.text->vector, (std::vector<float>{1.0f, 0.0f}));
  ASSERT_TRUE(record.embeddings.text->chunks);
  EXPECT_EQ(record.embeddings.text->chunks->size(), 1u);
}

TEST_F(PipelineTest, ModelFailuresBecomeNotesNotErrors) {
  TextCalls calls;
  auto l = loaders_with(true, true, false, false, false, &calls);
  l.load_text_head = [&](const std::filesystem::path&, const Taxonomy&) -> Result<std::unique_ptr<TextHead>> {
    return std::unique_ptr<TextHead>(new FakeTextHead(calls, true));
  };
  auto pipeline = build_pipeline(options(true, false, false), l);
  auto prose = classify_string(pipeline, "plain words that nothing recognises").record;
  auto secret = classify_string(pipeline, "token = ghp_aB3dE5fG7hJ9kL1mN3pQ5rS7tU9vW1xY3z5Q").record;
  auto has_row = [](const ClassificationRecord& r, const std::string& note) {
    for (const auto& row : r.provenance)
      if (row.signal == note && row.stage == Stage::b_text) return true;
    return false;
  };
  EXPECT_TRUE(has_row(prose, "error:head broke")) << write_record_compact(prose);
  EXPECT_TRUE(has_row(secret, "embed_error:encoder broke")) << write_record_compact(secret);
  EXPECT_FALSE(prose.embeddings.text);
}

TEST_F(PipelineTest, LabelerTitlesAreMaskedAndSkippedWhenSensitive) {
  auto pipeline = build_pipeline(options(true, false, true), loaders_with(true, false, false, true, false));
  ASSERT_TRUE(pipeline.labeler);
  auto record = classify_string(pipeline, "ideas for the weekend").record;
  ASSERT_TRUE(record.caption);
  EXPECT_EQ(*record.caption, "Title with ghp_•••• [github_token]");
  EXPECT_EQ(record.label_tags, (std::vector<std::string>{"deep-work", "notes"}));
  EXPECT_EQ(record.model_versions.at("label"), "fake-label@1");
  EXPECT_FALSE(record.extracted_text) << "a text item keeps its title in the caption only";

  auto sensitive = classify_string(pipeline, "write to jane.doe@example.com").record;
  EXPECT_FALSE(sensitive.caption);
  EXPECT_EQ(sensitive.provenance.back().signal, "labeling_skipped:sensitive");
  EXPECT_EQ(sensitive.provenance.back().stage, Stage::b_text);

  // The per-item switch turns the stage off without unloading it.
  pipeline.options.label = false;
  auto off = classify_string(pipeline, "ideas for the weekend").record;
  EXPECT_FALSE(off.caption);
}

}  // namespace
