/*
 * Tests the JSON reader through the error messages it returns and the values it fills. Most cases
 * go through read_json_text, which reads a whole text into a JsonValue, a scalar, a container or a
 * record. error_of turns the resulting Status into a string, so each expected message, with its
 * line and column, can sit in a table. Some tests build a JsonReader directly, with and without
 * the ValidUtf8 tag, to compare the two ways of reading strings, or to call read_variant and then
 * finish. Point and its read_json overload describe a record as a JsonRecord of named fields, and
 * read_points reads lists of it.
 */
#include "json/json_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using fenx::JsonReader;
using fenx::JsonValue;
using fenx::Status;

// Reads text as one whole document and returns "ok" on success or the Status message on failure,
// so a table can hold both outcomes as plain strings.
std::string error_of(std::string_view text) {
  JsonValue value;
  Status s = fenx::read_json_text(text, value);
  return s ? std::string("ok") : s.error();
}

// Lines count from 1 and columns count bytes within the line. A byte that cannot be read is
// reported at its own column, counting from 1: in {"a" 1} the 1 is the sixth byte, so the message
// says column 6. An end of input reports the number of bytes on its last line, which is 0 right
// after a newline, as the second case shows.
TEST(JsonReader, SyntaxMessagesWithPositions) {
  struct Case {
    std::string text;
    std::string message;
  };
  // The cases also fix rules the reader keeps. Leading bytes above ASCII are refused at column 1,
  // not skipped. A lone high surrogate escape is refused at the byte after its four digits. A lone
  // low surrogate escape is refused at its last digit. 1e400 is out of range, while 1e-400 is
  // accepted in the next test.
  const Case cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"  \n", "EOF while parsing a value at line 2 column 0"},
      {"[1,2", "EOF while parsing a list at line 1 column 4"},
      {"[1,", "EOF while parsing a value at line 1 column 3"},
      {"{\"a\":1", "EOF while parsing an object at line 1 column 6"},
      {"{\"a\"", "EOF while parsing an object at line 1 column 4"},
      {"{\"a\":", "EOF while parsing a value at line 1 column 5"},
      {"\"abc", "EOF while parsing a string at line 1 column 4"},
      {"{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
      {"tru", "EOF while parsing a value at line 1 column 3"},
      {"trux", "expected ident at line 1 column 4"},
      {"nul", "EOF while parsing a value at line 1 column 3"},
      {"x", "expected value at line 1 column 1"},
      {"[}", "expected value at line 1 column 2"},
      {"\xef\xbb\xbf{}", "expected value at line 1 column 1"},
      {"\"\\x\"", "invalid escape at line 1 column 3"},
      {"\"\\u12G4\"", "invalid escape at line 1 column 6"},
      {"\"\\u12", "EOF while parsing a string at line 1 column 5"},
      {"-", "EOF while parsing a value at line 1 column 1"},
      {"-a", "invalid number at line 1 column 2"},
      {"01", "invalid number at line 1 column 2"},
      {"1.", "EOF while parsing a value at line 1 column 2"},
      {"1.e5", "invalid number at line 1 column 3"},
      {"1e+", "EOF while parsing a value at line 1 column 3"},
      {"1e400", "number out of range at line 1 column 5"},
      {"-1.5e309", "number out of range at line 1 column 8"},
      {"\"\\uD800\"", "lone leading surrogate in hex escape at line 1 column 8"},
      {"\"\\uDC00\"", "lone leading surrogate in hex escape at line 1 column 7"},
      {"\"\\uD800\\n\"", "unexpected end of hex escape at line 1 column 9"},
      {"\"\\uD800\\u0041\"", "lone leading surrogate in hex escape at line 1 column 13"},
      {"\"a\x01\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"\"a\nb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0"},
      {"\"\xff\"", "invalid unicode code point at line 1 column 2"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"{\"a\":1,}", "trailing comma at line 1 column 8"},
      {"1 2", "trailing characters at line 1 column 3"},
      {"{}\n\n  ]", "trailing characters at line 3 column 3"},
  };
  // The streamed text names the failing input, since several cases share one message.
  for (const Case& c : cases) EXPECT_EQ(error_of(c.text), c.message) << c.text;
}

TEST(JsonReader, AcceptsValidDocuments) {
  // Inputs the reader must take: minus zero, an exponent small enough to underflow, all four JSON
  // whitespace bytes around a value, every short escape plus a surrogate pair, and nested empty
  // containers.
  const char* texts[] = {"0",
                         "-0",
                         "1e-400",
                         "[]",
                         "{}",
                         " \t\r\n[1, -2.5e3, true, false, null] \r\n",
                         "\"\\\"\\\\\\/\\b\\f\\n\\r\\t\\u00e9\\uD83D\\uDE00\"",
                         "{\"a\":{\"b\":[{}]}}"};
  for (const char* text : texts) EXPECT_EQ(error_of(text), "ok") << text;
}

// A reader told that its text is valid UTF-8 skips the check of each string
// and still reads every valid text as a reader that checks them does.
TEST(JsonReader, ATextKnownValidReadsAsAnyOther) {
  // Two texts must read. Three must fail: a lone low surrogate escape, an unclosed list, and a bad
  // literal after a key holding bytes above ASCII. In the failing cases the two readers must also
  // agree on the message.
  const char* texts[] = {"\"caf\xC3\xA9 \xE6\x97\xA5\xF0\x9F\x8E\x89\"",
                         "{\"\xD0\x96\": [\"\\u00e9\\uD83D\\uDE00\", 1, \"x\\n\xC3\xA9\"]}",
                         "[\"\xC3\xA9\", \"\\uDE00\"]", "[\"\xC3\xA9\"", "{\"a\xC3\xA9\": tru}"};
  for (const char* text : texts) {
    JsonReader checked(text);
    JsonReader known(text, JsonReader::ValidUtf8{});
    JsonValue from_checked;
    JsonValue from_known;
    Status a = checked.read_value(from_checked);
    Status b = known.read_value(from_known);
    // Stops this text when only one reader fails, since there would then be no pair of values or
    // messages to compare.
    ASSERT_EQ(a.ok(), b.ok()) << text;
    if (a.ok()) {
      EXPECT_TRUE(from_checked == from_known) << text;
    } else {
      EXPECT_EQ(a.error(), b.error()) << text;
    }
  }
}

TEST(JsonReader, ValuesDecodeEscapesAndNumbers) {
  JsonValue v;
  // The key k appears twice and the later 2 is kept. 18446744073709551615, the largest uint64_t,
  // must come back with every digit, which a double cannot hold exactly. The escape \/ decodes to
  // a plain slash.
  ASSERT_TRUE(fenx::read_json_text(
      "{\"s\":\"\\u00e9\\uD83D\\uDE00\\/\",\"n\":[18446744073709551615,-3,0.5],\"k\":1,\"k\":2}", v));
  EXPECT_EQ(v.find("s")->as_string(), "\xc3\xa9\xf0\x9f\x98\x80/");
  EXPECT_EQ(v.find("n")->to_compact(), "[18446744073709551615,-3,0.5]");
  EXPECT_EQ(v.find("k")->to_compact(), "2");
}

// Strings are read eight bytes at a time between the bytes that end a run
// of plain bytes: each such byte, at every place of a word and next to bytes
// above ASCII, still ends the run where it stands.
TEST(JsonReader, EveryByteThatEndsARunIsSeenWhereverItStands) {
  struct Stop {
    std::string written;  // inside the JSON string
    std::string read;     // what the string then holds
    // Whether the whole text must read: a raw control byte or a raw tab inside a string must be
    // refused.
    bool valid;
  };
  const std::vector<Stop> stops = {
      {"\\\"", "\"", true},
      {"\\\\", "\\", true},
      {"\\n", "\n", true},
      {"\\u0041", "A", true},
      {std::string(1, '\x01'), "", false},
      {std::string(1, '\x1F'), "", false},
      {"\t", "", false},
      {"\"", "", true},
  };
  // Runs are passed in blocks of sixteen and words of eight bytes: the stop
  // is put at every place of the first two blocks and of the tail after them.
  const std::string fillers[] = {
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ",
      "\xC3\xA9\xE6\x97\xA5\xF0\x9F\x8E\x89\x7F !~\xC3\xA9\xE6\x97\xA5\xF0\x9F\x8E\x89\x7F "
      "!~\xC3\xA9\xE6\x97\xA5\xF0\x9F\x8E\x89\x7F !~"};
  for (const std::string& filler : fillers) {
    for (const Stop& stop : stops) {
      // Positions 0 to 45 put the stop at each of the 32 bytes of the first two blocks and into
      // the tail beyond them. The ASCII filler is 52 bytes, so no cut of it is clamped.
      for (size_t at = 0; at <= 45; ++at) {
        // Cut the filler at a character boundary.
        size_t cut = std::min(at, filler.size());
        while (cut > 0 && (static_cast<unsigned char>(filler[cut]) & 0xC0) == 0x80) --cut;
        const std::string before = filler.substr(0, cut);
        // The same leading bytes always follow the stop, so the run goes on past it and the word
        // holding the stop also holds plain bytes after it.
        const std::string after = filler.substr(0, 11);
        const std::string text = "[\"" + before + stop.written + after + "\"]";
        if (stop.written == "\"") {
          // The string ends at the quote and what follows is no JSON.
          JsonValue value;
          EXPECT_FALSE(fenx::read_json_text(text, value).ok()) << text;
          continue;
        }
        // Both readers, the one that checks UTF-8 and the one told the text is valid, must give
        // the expected outcome and string.
        for (bool known_valid : {false, true}) {
          JsonValue value;
          JsonReader reader = known_valid ? JsonReader(text, JsonReader::ValidUtf8{}) : JsonReader(text);
          ASSERT_EQ(reader.read_value(value).ok(), stop.valid) << text;
          if (stop.valid) EXPECT_EQ(value.as_array().at(0).as_string(), before + stop.read + after) << text;
        }
      }
    }
  }
}

// A string with escapes is decoded into room sized once, from where it can
// end at the latest, and its runs are copied block by block: whatever mix of
// escapes and plain bytes it holds, at whatever places of the blocks, it
// reads back whole, in a reader that checks UTF-8 and in one that does not.
TEST(JsonReader, StringsWithEscapesReadBackWholeAtEveryPlace) {
  struct Piece {
    std::string written;
    std::string read;
  };
  // The pieces cover every short escape, hex escapes that decode to one, two, three and four
  // bytes, an escaped zero byte that must stay in the string, raw bytes above ASCII, and escaped
  // backslashes and quotes back to back.
  const std::vector<Piece> pieces = {
      {"\\n", "\n"},
      {"\\\"", "\""},
      {"\\\\", "\\"},
      {"\\/", "/"},
      {"\\b\\f\\r\\t", "\b\f\r\t"},
      {"\\u0041", "A"},
      {"\\u00e9", "\xC3\xA9"},
      {"\\u65E5", "\xE6\x97\xA5"},
      {"\\uD83D\\uDE00", "\xF0\x9F\x98\x80"},
      {"\\u0000", std::string(1, '\0')},
      {"\xC3\xA9\xE6\x97\xA5", "\xC3\xA9\xE6\x97\xA5"},
      {"\\\\\\\"\\\\", "\\\"\\"},
  };
  const std::string filler = "plain text of a line, long enough to cross blocks: 0123456789";
  // In round 0, each piece follows a plain run of gap bytes, up to 40, which is two and a half
  // blocks. In round 1 the runs shrink to gap % 3 bytes; gap 5, for example, leaves two bytes
  // between pieces.
  for (size_t gap = 0; gap <= 40; ++gap) {
    std::string written;
    std::string read;
    // Every piece after a plain run of `gap` bytes, then the same with the
    // pieces back to back, so that stops fall at every place of a block.
    for (int round = 0; round < 2; ++round) {
      for (const Piece& piece : pieces) {
        const std::string plain = filler.substr(0, round == 0 ? gap : gap % 3);
        written += plain + piece.written;
        read += plain + piece.read;
      }
    }
    // A second string, with a plain run and one escape, follows the first. It checks that reading
    // the first string leaves the reader where the second begins.
    const std::string text = "[\"" + written + "\",\"" + filler.substr(0, gap) + "\\t\"]";
    for (bool known_valid : {false, true}) {
      JsonValue value;
      JsonReader reader = known_valid ? JsonReader(text, JsonReader::ValidUtf8{}) : JsonReader(text);
      ASSERT_TRUE(reader.read_value(value)) << text;
      ASSERT_EQ(value.as_array().size(), 2u);
      EXPECT_EQ(value.as_array()[0].as_string(), read) << text;
      EXPECT_EQ(value.as_array()[1].as_string(), filler.substr(0, gap) + "\t") << text;
    }
  }
}

// A long text with an escape on every line, as a request carries a pasted
// file, and strings of falling and rising lengths read into the same key
// buffer one after another.
TEST(JsonReader, LongEscapedTextsAndReusedBuffers) {
  std::string written;
  std::string read;
  // 5000 lines, each with escaped quotes, a hex escape and an escaped newline, make one string
  // value well over a hundred kilobytes long.
  for (int line = 0; line < 5000; ++line) {
    const std::string text = "line " + std::to_string(line) + " says \\\"hi\\\" to caf\\u00e9";
    written += text + "\\n";
    read += "line " + std::to_string(line) + " says \"hi\" to caf\xC3\xA9\n";
  }
  JsonValue value;
  ASSERT_TRUE(fenx::read_json_text("{\"text\":\"" + written + "\"}", value));
  EXPECT_EQ(value.find("text")->as_string(), read);

  std::map<std::string, uint64_t> keys;
  std::string object = "{";
  std::map<std::string, uint64_t> expected;
  for (int i = 0; i < 30; ++i) {
    // Even i gives a key of 60 - i letters and odd i a key of i letters, so lengths fall and rise
    // in turn: 60, 1, 58, 3, 56 and so on. The escaped tab and the index keep every key distinct,
    // even where letters repeat after 26.
    const size_t length = static_cast<size_t>(i % 2 == 0 ? 60 - i : i);
    const std::string plain(length, static_cast<char>('a' + i % 26));
    if (i > 0) object += ",";
    object += "\"" + plain + "\\t" + std::to_string(i) + "\":" + std::to_string(i);
    expected[plain + "\t" + std::to_string(i)] = static_cast<uint64_t>(i);
  }
  object += "}";
  // The object is read straight into a std::map, so every decoded key, tab included, must match
  // the expected map.
  ASSERT_TRUE(fenx::read_json_text(object, keys)) << object;
  EXPECT_EQ(keys, expected);
}

// The problems met after a string's first escape keep their messages and
// places, also where the string could have ended at a quote that follows.
TEST(JsonReader, ErrorsAfterAnEscapeKeepTheirPlaces) {
  struct Case {
    std::string text;
    std::string message;
  };
  // In ["a\nb\x", 1] the bad escape letter x is the eighth byte, hence column 8, although a quote
  // and a value follow that would let the string and the list go on. The last three cases show
  // that an escaped quote does not end the string: in ["a\"] the ] is string content, and the
  // input ends inside the string at column 6.
  const Case cases[] = {
      {"[\"a\\nb\\x\", 1]", "invalid escape at line 1 column 8"},
      {"[\"a\\n\\u12\", 1]", "invalid escape at line 1 column 10"},
      {"[\"a\\n\\u12G4\"]", "invalid escape at line 1 column 10"},
      {"[\"a\\n\\uD800\", 1]", "lone leading surrogate in hex escape at line 1 column 12"},
      {"[\"a\\n\\uD800\\u12\"]", "invalid escape at line 1 column 16"},
      {"[\"a\\n\\uD800\\n\"]", "unexpected end of hex escape at line 1 column 13"},
      {"[\"a\\n\\uDC00\"]", "lone leading surrogate in hex escape at line 1 column 11"},
      {"[\"a\\n\\uD800", "EOF while parsing a string at line 1 column 11"},
      {"[\"a\\n\\uD800\\", "EOF while parsing a string at line 1 column 12"},
      {"[\"a\\nb", "EOF while parsing a string at line 1 column 6"},
      {"[\"a\\nb\\", "EOF while parsing a string at line 1 column 7"},
      {"[\"a\\nb\x01\", \"c\"]",
       "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 7"},
      {"[\"a\\nb\xff\", \"c\"]", "invalid unicode code point at line 1 column 7"},
      {"[\"a\\\\\", \"\\q\"]", "invalid escape at line 1 column 11"},
      {"[\"a\\\"", "EOF while parsing a string at line 1 column 5"},
      {"[\"a\\\"]", "EOF while parsing a string at line 1 column 6"},
      {"[\"a\\\\\\\"", "EOF while parsing a string at line 1 column 7"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(c.text), c.message) << c.text;
}

// Builds depth opening brackets followed by as many closing ones, a list nested depth levels deep.
std::string nested(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(JsonReader, DepthLimit) {
  EXPECT_EQ(error_of(nested(fenx::kJsonMaxDepth)), "ok");
  // One level past the limit fails at the first bracket too deep, column 129, before any closing
  // bracket is read.
  EXPECT_EQ(error_of(nested(fenx::kJsonMaxDepth + 1)), "recursion limit exceeded at line 1 column 129");
  // Far deeper input must fail the same way, without exhausting the stack.
  EXPECT_EQ(error_of(std::string(1000000, '[')), "recursion limit exceeded at line 1 column 129");
  std::string objects;
  // Each {"a": prefix is five bytes, so the 129th begins at column 5 × 128 + 1 = 641, the same
  // depth at which the lists fail.
  for (int i = 0; i < 200; ++i) objects += "{\"a\":";
  EXPECT_EQ(error_of(objects), "recursion limit exceeded at line 1 column 641");
}

TEST(JsonReader, ScalarTypeErrors) {
  struct Case {
    std::string text;
    std::string message;
  };
  // Each lambda reads one scalar type and prefixes a success with ok:, so value and message
  // compare as one string.
  auto read_string = [](std::string_view t) {
    std::string out;
    Status s = fenx::read_json_text(t, out);
    return s ? "ok:" + out : s.error();
  };
  auto read_u64 = [](std::string_view t) {
    uint64_t out = 0;
    Status s = fenx::read_json_text(t, out);
    return s ? "ok:" + std::to_string(out) : s.error();
  };
  auto read_u32 = [](std::string_view t) {
    uint32_t out = 0;
    Status s = fenx::read_json_text(t, out);
    return s ? "ok:" + std::to_string(out) : s.error();
  };
  auto read_bool = [](std::string_view t) {
    bool out = false;
    Status s = fenx::read_json_text(t, out);
    return s ? std::string(out ? "ok:true" : "ok:false") : s.error();
  };
  // Scalars are reported at their last byte, so null, true and -2.5 give column 4. A sequence or
  // map is reported at its opening byte, as column 2 for " [1]" after its space shows.
  EXPECT_EQ(read_string("5"), "invalid type: integer `5`, expected a string at line 1 column 1");
  EXPECT_EQ(read_string("-2.5"), "invalid type: floating point `-2.5`, expected a string at line 1 column 4");
  EXPECT_EQ(read_string("null"), "invalid type: null, expected a string at line 1 column 4");
  EXPECT_EQ(read_string("true"), "invalid type: boolean `true`, expected a string at line 1 column 4");
  EXPECT_EQ(read_string(" [1]"), "invalid type: sequence, expected a string at line 1 column 2");
  EXPECT_EQ(read_string("{}"), "invalid type: map, expected a string at line 1 column 1");
  EXPECT_EQ(read_string("\"a\" "), "ok:a");
  EXPECT_EQ(read_u64("18446744073709551615"), "ok:18446744073709551615");
  // A negative number for u64, or a number past 4294967295 for u32, is an invalid value; a float
  // or a string is an invalid type. The u32 case is checked right at its boundary.
  EXPECT_EQ(read_u64("-1"), "invalid value: integer `-1`, expected u64 at line 1 column 2");
  EXPECT_EQ(read_u64("1.5"), "invalid type: floating point `1.5`, expected u64 at line 1 column 3");
  EXPECT_EQ(read_u64("\"7\""), "invalid type: string \"7\", expected u64 at line 1 column 3");
  EXPECT_EQ(read_u32("4294967296"), "invalid value: integer `4294967296`, expected u32 at line 1 column 10");
  EXPECT_EQ(read_u32("4294967295"), "ok:4294967295");
  EXPECT_EQ(read_bool("false"), "ok:false");
  EXPECT_EQ(read_bool("0"), "invalid type: integer `0`, expected a boolean at line 1 column 1");
}

TEST(JsonReader, F32TakesTheNearestFloatOfAnyNumber) {
  struct Case {
    const char* text;
    float value;
  };
  // 16777217 lies halfway between the neighbouring floats 16777216 and 16777218 and rounds to the
  // even one below. 1e-50 is below the smallest float and reads as zero.
  const Case cases[] = {
      {"1", 1.0f},
      {"-2", -2.0f},
      {"0.1", 0.1f},
      {"0.85", 0.85f},
      {"1e-50", 0.0f},
      // Halfway between two floats as a double would round twice; the decimal
      // text rounds once.
      {"1.00000005960464477550", 1.00000011920928955078125f},
      {"16777217", 16777216.0f},
  };
  for (const Case& c : cases) {
    // Starts at -1 so that a read which reports success without writing would fail the comparison.
    float out = -1.0f;
    ASSERT_TRUE(fenx::read_json_text(c.text, out)) << c.text;
    EXPECT_EQ(out, c.value) << c.text;
  }
  float big = 0.0f;
  // -1e39 is beyond the largest float but within double range, so, unlike 1e400, it is accepted
  // and becomes negative infinity.
  ASSERT_TRUE(fenx::read_json_text("-1e39", big));
  EXPECT_EQ(big, -std::numeric_limits<float>::infinity());
}

// A record with two required fields and two optional ones. The optional fields start at values
// that show whether they were read: tags holds one "default" entry and weight is empty.
struct Point {
  std::string name;
  float x = 0.0f;
  std::vector<std::string> tags{"default"};
  std::optional<uint64_t> weight;
};

Status read_json(JsonReader& reader, Point& p) {
  // Built once, on the first call. The order of the fields is the order of the array form, as
  // ["b", 0.5, ["t1", "t2"], 7] shows in the next test. Its four entries give the "4 elements" in
  // the length errors.
  static const fenx::JsonRecord<Point> kPoint{"Point",
                                              {
                                                  fenx::required_field("name", &Point::name),
                                                  fenx::required_field("x", &Point::x),
                                                  fenx::optional_field("tags", &Point::tags),
                                                  fenx::optional_field("weight", &Point::weight),
                                              }};
  return fenx::read_record(reader, kPoint, p);
}

// Reads a list of Point and returns "ok" or the message. out, when given, receives whatever points
// were read, even after a failure.
std::string read_points(std::string_view text, std::vector<Point>* out = nullptr) {
  std::vector<Point> points;
  Status s = fenx::read_json_text(text, points);
  if (out) *out = points;
  return s ? std::string("ok") : s.error();
}

// The object form skips an unknown field however deeply it nests, and reads null for an optional
// field as empty. The array form may stop after the required fields, leaving the later optional
// fields at their defaults.
TEST(JsonRecord, ObjectAndArrayFormsReadAlike) {
  std::vector<Point> points;
  ASSERT_EQ(read_points(R"([{"x": 2, "junk": {"deep": [1, {"y": null}]}, "name": "a", "weight": null},
                            ["b", 0.5, ["t1", "t2"], 7],
                            ["c", 1.5]])",
                        &points),
            "ok");
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(points[0].name, "a");
  EXPECT_EQ(points[0].x, 2.0f);
  EXPECT_EQ(points[0].tags, std::vector<std::string>{"default"});
  EXPECT_FALSE(points[0].weight);
  EXPECT_EQ(points[1].tags, (std::vector<std::string>{"t1", "t2"}));
  EXPECT_EQ(points[1].weight, 7u);
  EXPECT_EQ(points[2].name, "c");
  EXPECT_EQ(points[2].tags, std::vector<std::string>{"default"});
}

TEST(JsonRecord, RecordErrors) {
  struct Case {
    std::string text;
    std::string message;
  };
  // A missing field is reported at the closing brace: [{}] gives column 3 and [{"x":1}] column 8.
  // A repeated known field is reported at the closing quote of its second key, column 25, while a
  // repeated unknown key such as q is accepted. Arrays of length 0, 1 and 6 fail, while lengths 2
  // and 4 pass.
  const Case cases[] = {
      {R"([{}])", "missing field `name` at line 1 column 3"},
      {R"([{"x":1}])", "missing field `name` at line 1 column 8"},
      {R"([{"name":"a"}])", "missing field `x` at line 1 column 13"},
      {R"([{"name":"a","x":1,"name":"b"}])", "duplicate field `name` at line 1 column 25"},
      {R"([{"q":1,"name":"a","q":2,"x":1}])", "ok"},
      {R"([["a"]])", "invalid length 1, expected struct Point with 4 elements at line 1 column 6"},
      {R"([[]])", "invalid length 0, expected struct Point with 4 elements at line 1 column 3"},
      {R"([["a",1,[],null,5,6]])",
       "invalid length 6, expected struct Point with 4 elements at line 1 column 20"},
      {R"(["a"])", "invalid type: string \"a\", expected struct Point at line 1 column 4"},
      {R"([3])", "invalid type: integer `3`, expected struct Point at line 1 column 2"},
      {R"({"a":1})", "invalid type: map, expected a sequence at line 1 column 1"},
      {R"([{"name":"a","x":"1"}])", "invalid type: string \"1\", expected f32 at line 1 column 20"},
      {R"([{"name":"a","x":1,"tags":"t"}])",
       "invalid type: string \"t\", expected a sequence at line 1 column 29"},
      {R"([{"name":"a","x":1,"weight":-4}])",
       "invalid value: integer `-4`, expected u64 at line 1 column 30"},
      // The first error in document order wins, even over a missing field.
      {R"([{"x":"bad"} x])", "invalid type: string \"bad\", expected f32 at line 1 column 11"},
      {R"([{"name":"a","x":1} x])", "expected `,` or `]` at line 1 column 21"},
  };
  for (const Case& c : cases) EXPECT_EQ(read_points(c.text), c.message) << c.text;
}

TEST(JsonRecord, MapsKeepTheLastOfARepeatedKey) {
  std::map<std::string, std::vector<float>> m;
  // The second b replaces the first, and a keeps its empty list, so the map holds two entries.
  ASSERT_TRUE(fenx::read_json_text(R"({"b":[1],"a":[],"b":[2,3]})", m));
  EXPECT_EQ(m.size(), 2u);
  EXPECT_EQ(m["b"], (std::vector<float>{2.0f, 3.0f}));
  Status bad = fenx::read_json_text("[]", m);
  EXPECT_EQ(bad.error(), "invalid type: sequence, expected a map at line 1 column 1");
}

TEST(JsonReader, Variants) {
  // A variant is either its name as a bare string or an object whose only key is the name, with
  // null as the value. index gets the name's position in kNames, and case must match.
  constexpr std::string_view kNames[] = {"text", "image", "file", "any"};
  auto read = [&](std::string_view text) {
    JsonReader reader(text);
    size_t index = 99;
    Status s = reader.read_variant(kNames, index);
    if (s) s = reader.finish();
    // finish runs only after read_variant succeeds, so the message returned is from whichever step
    // failed first.
    return s ? "ok:" + std::to_string(index) : s.error();
  };
  EXPECT_EQ(read("\"image\""), "ok:1");
  EXPECT_EQ(read("{\"file\": null}"), "ok:2");
  EXPECT_EQ(read("\"Text\""),
            "unknown variant `Text`, expected one of `text`, `image`, `file`, `any` at line 1 column 6");
  EXPECT_EQ(read("{\"Text\":null}"),
            "unknown variant `Text`, expected one of `text`, `image`, `file`, `any` at line 1 column 7");
  EXPECT_EQ(read("5"), "expected value at line 1 column 1");
  EXPECT_EQ(read("null"), "expected value at line 1 column 1");
  EXPECT_EQ(read("{}"), "expected value at line 1 column 2");
  // The value under a variant key must be null; any other value is reported as expected unit, at
  // that value.
  EXPECT_EQ(read("{\"file\": 1}"), "invalid type: integer `1`, expected unit at line 1 column 10");
  // Column 14 is the comma after the first value, where the object should have closed.
  EXPECT_EQ(read("{\"file\": null, \"any\": null}"), "expected value at line 1 column 14");
  EXPECT_EQ(read("{\"file\": null"), "EOF while parsing an object at line 1 column 13");
  constexpr std::string_view kTwo[] = {"on", "off"};
  JsonReader two("\"x\"");
  size_t index = 0;
  // With only two names, the expected list is joined by "or" instead of commas.
  EXPECT_EQ(two.read_variant(kTwo, index).error(),
            "unknown variant `x`, expected `on` or `off` at line 1 column 3");
}

}  // namespace
