#include "stage_a/rule_hits_logs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "stage_a/rule_hits.h"

namespace {

// One line of each log form, stamped and giving a level or a source; and
// lines with a date and time that are no log record.
TEST(LogLines, StampsAndLevelsOfManyForms) {
  struct Case {
    const char* line;
    size_t stamped;
    bool leveled;
  };
  const Case cases[] = {
      {"2024-01-15 10:23:45, Info                  CBS    Starting TrustedInstaller", 1, true},
      {"2024/01/15 10:23:45 [error] 1234#1234: *1 connect() failed", 1, true},
      {"[Mon Jan 15 10:23:45.123456 2024] [core:error] [pid 1234] AH00126", 1, true},
      {"203.0.113.7 - - [15/Jan/2024:10:23:45 +0000] \"GET /index.html HTTP/1.1\" 200 612", 1, true},
      {"01-15 10:23:45.123  1234  1234 E AndroidRuntime: FATAL EXCEPTION: main", 1, true},
      {"I0115 10:23:45.123456       1 main.go:42] Starting controller", 1, true},
      {"[    0.000000] Linux version 6.1.0-18-amd64", 1, true},
      {"Mar  3 07:01:12 laptop kernel: [ 3605.123456] usb 1-2: new device", 1, true},
      {"Jan 15 10:23:45 web01 sshd[2314]: Accepted publickey for deploy", 1, true},
      {"1:M 15 Jan 2024 10:23:45.125 * Ready to accept connections tcp", 1, false},
      {"time=\"2024-01-15T10:23:46Z\" level=error msg=\"job failed\"", 1, true},
      {"web-1  | 2024-01-15T10:23:45.123Z INFO  Listening on :8080", 1, true},
      {"update-alternatives 2025-06-24 14:36:53: run with --quiet --install", 1, false},
      {"2024-01-15 09:00 called the bank about the error on my statement", 1, false},
      {"15.01.24, 10:23 - Ana: Bin gleich da", 0, false},
      {"[10:23] Ana: did you push?", 0, false},
      {"Meet at 10:23 by the station", 0, false},
      {"2024-01-15 is fine for me", 0, false},
  };
  for (const Case& c : cases) {
    const fenx::LogLines lines = fenx::log_lines(c.line);
    EXPECT_EQ(lines.stamped, c.stamped) << c.line;
    EXPECT_EQ(lines.leveled, c.leveled) << c.line;
  }
}

// The lines that begin with a frame's indent or a kernel ring's stamp are
// found wherever their line feeds fall among the bytes read together, the
// first and last bytes of the text included.
TEST(LogLines, MarkedLinesWhereverTheirLineFeedsFall) {
  for (size_t pad = 0; pad < 48; ++pad) {
    const std::string head = "Exception in thread " + std::string(pad, 'x');
    const std::string body = "\n\tat a.B.c(B.java:1)\n    at d.E.f(E.java:2)\n[    1.000000] usb 1-2: new";
    for (const std::string& text :
         {head + body, head + body + "\n", std::string(body.substr(1)) + "\n" + head}) {
      const fenx::LogLines lines = fenx::log_lines(text);
      EXPECT_EQ(lines.lines, 1 + static_cast<size_t>(std::count(text.begin(), text.end(), '\n'))) << text;
      EXPECT_TRUE(lines.stack_trace) << text;
      EXPECT_EQ(lines.stamped, 1u) << text;
      EXPECT_TRUE(lines.leveled) << text;
    }
  }
}

// Clocks deep inside long lines (a database dump's rows) start no stamp;
// the stamped lines among them are found all the same, the first line and
// the last included.
TEST(LogLines, StampsAmongLongLinesOfClocks) {
  std::string row = "INSERT INTO events (id, created_at, updated_at, note, owner, state) VALUES";
  for (int i = 0; i < 40; ++i) row += " (" + std::to_string(i) + ", '2024-01-15 10:23:45', 'x'),";
  const std::string iso = "2024-01-15 10:23:45 [error] disk full";
  const std::string syslog = "Jan 15 10:23:45 web01 sshd[2314]: Accepted publickey";
  const struct {
    std::string text;
    size_t stamped;
  } cases[] = {
      {row + "\n" + row, 0},
      {row + "\n" + iso + "\n" + row + "\n" + syslog, 2},
      {iso + "\n" + row + "\n" + row + "\n" + syslog + "\n", 2},
      {row + "\n" + std::string(71, 'x') + " 10:23:45\n" + row, 0},
      {syslog + "\n" + syslog + "\n" + row + iso, 2},
  };
  for (const auto& c : cases) {
    const fenx::LogLines lines = fenx::log_lines(c.text);
    EXPECT_EQ(lines.stamped, c.stamped) << c.text.substr(0, 200);
    EXPECT_EQ(lines.leveled, c.stamped > 0) << c.text.substr(0, 200);
  }
}

TEST(StackTrace, FramesOfManyRuntimes) {
  struct Case {
    const char* text;
    bool trace;
  };
  const Case cases[] = {
      {"Exception in thread \"main\" java.lang.NullPointerException\n\tat com.example.App.count(App.java:14)",
       true},
      {"Error: ENOENT: no such file\n    at Object.openSync (node:fs:601:3)\n    at /srv/app/index.js:3:20",
       true},
      {"Unhandled exception. System.InvalidOperationException\n   at Program.<Main>$(String[] args) in "
       "/src/Program.cs:line 5",
       true},
      {"app/models/user.rb:12:in `full_name': undefined method (NoMethodError)\n\tfrom bin/rails:4:in "
       "`<main>'",
       true},
      {"user.rb:12:in `name'\n\tfrom app/users_controller.rb:5:in `show'\n\tfrom bin/rails:4:in `<main>'",
       true},
      {"PHP Fatal error:  Uncaught Error\nStack trace:\n#0 /var/www/html/index.php(2): require()\n#1 {main}",
       true},
      {"panic: runtime error\n\ngoroutine 1 [running]:\nmain.main()\n\t/home/ana/main.go:9 +0x1d", true},
      {"  File \"/app/main.py\", line 12, in <module>\n  File \"/app/main.py\", line 8, in main", true},
      {"   0: std::panicking::begin_panic\n   1: core::panicking::panic_fmt", true},
      // A browser's frames name a plain function and its file's place.
      {"Uncaught TypeError: Cannot read properties of undefined (reading 'map')\n    at App (App.jsx:12:15)\n"
       "    at renderWithHooks (react-dom.development.js:16305:18)",
       true},
      {"TypeError: x is not a function\n    at handleClick "
       "(https://example.com/static/js/main.3f2a1b.js:2:1045)",
       true},
      // Lines that begin like frames.
      {"Meet us:\n  at Central Station (main hall)\n  at the museum (west entrance)", false},
      {"  at 9:30 breakfast\n  at 12:00 lunch", false},
      {"Plan:\n  at lunch (12:30)\n  at the station (platform 4:2)", false},
      {"#1 priority: the roof\n#2 priority: the windows", false},
      {"    at pkg.Class.method(Class.java:10)", false},  // one frame alone
  };
  for (const Case& c : cases) EXPECT_EQ(fenx::is_stack_trace(c.text), c.trace) << c.text;
}

TEST(JsonLog, RecordsWithATimeAndALevelOrMessage) {
  EXPECT_TRUE(fenx::is_json_log("{\"ts\":\"2024-01-15T10:23:45Z\",\"level\":\"info\",\"msg\":\"started\"}"));
  EXPECT_TRUE(fenx::is_json_log("{\"@timestamp\":\"2024-01-15\",\"message\":\"a\"}\n{\"@timestamp\":\"x\"}"));
  EXPECT_TRUE(
      fenx::is_json_log("{\"time\": 1705314225, \"nested\": {\"a\": [1, {\"b\": 2}]}, \"Level\": \"WARN\"}"));
  // A key of a nested object is not the record's.
  EXPECT_FALSE(fenx::is_json_log("{\"meta\": {\"time\": 1, \"level\": \"x\"}, \"id\": 2}"));
  EXPECT_FALSE(fenx::is_json_log("{\"date\": \"2024-01-02\", \"open\": 185.64, \"close\": 185.64}"));
  EXPECT_FALSE(fenx::is_json_log("{\n  \"ts\": 1,\n  \"level\": \"info\"\n}"));  // a document, not a record
  EXPECT_FALSE(fenx::is_json_log("{\"ts\": 1, \"level\": \"info\"} trailing"));
  EXPECT_TRUE(fenx::is_json_lines("{\"id\": 1}\n{\"id\": 2}\n"));
  EXPECT_FALSE(fenx::is_json_lines("{\"id\": 1}"));
  EXPECT_FALSE(fenx::is_json_lines("{\"id\": 1}\n{\"id\": 2"));
}

// The records read once serve both tests: blank lines are no records, and
// one line that is no object of one line (by its shape or as JSON) makes
// the text no records at all.
TEST(JsonRecords, LinesReadOnceForBothTests) {
  struct Case {
    const char* text;
    bool objects;
    size_t lines;  // when every line is an object
    bool log;
  };
  const Case cases[] = {
      {"{\"a\": 1}", true, 1, false},
      {"{\"a\": 1}\n\n  \t\n{\"b\": [1, 2]}\n", true, 2, false},
      {"{\"a\": 1}  \t\r\n{\"b\": 2}", true, 2, false},
      {"{\"ts\": 1, \"level\": \"info\"}\n{\"ts\": 2, \"level\": \"warn\"}\n{\"ts\": 3}", true, 3, true},
      {"{\"ts\": 1, \"level\": \"info\"}", true, 1, true},
      {"{\"ts\": 1, \"level\": \"info\"}\n{bad}", false, 0, false},
      {"{\"a\": 1}\nplain words", false, 0, false},
      {"{\"a\": 1}\n{\"b\": 2", false, 0, false},
      {"[{\"a\": 1}]", false, 0, false},
      {"", false, 0, false},
  };
  for (const Case& c : cases) {
    const fenx::JsonRecords records = fenx::json_records(c.text);
    EXPECT_EQ(records.every_line_an_object, c.objects) << c.text;
    if (c.objects) {
      EXPECT_EQ(records.lines, c.lines) << c.text;
    }
    EXPECT_EQ(fenx::is_json_lines(records), fenx::is_json_lines(c.text)) << c.text;
    EXPECT_EQ(fenx::is_json_lines(records), c.objects && c.lines >= 2) << c.text;
    EXPECT_EQ(fenx::is_json_log(c.text, records), c.log) << c.text;
    EXPECT_EQ(fenx::is_json_log(c.text), c.log) << c.text;
  }
}

TEST(LogVotes, OtherFormsVoteAsTheStampedLinesDo) {
  struct Case {
    const char* text;
    const char* note;
  };
  const Case cases[] = {
      {"{\"ts\":\"2024-01-15T10:23:45Z\",\"level\":\"error\",\"msg\":\"db timeout\"}",
       "format:log_timestamps"},
      {"01-15 10:23:45.123  1234  1234 E AndroidRuntime: FATAL EXCEPTION: main\n"
       "01-15 10:23:45.124  1234  1234 E AndroidRuntime: Process: com.example.app",
       "format:log_timestamps"},
      {"Error: boom\n    at Object.run (node:internal/main:12:3)\n    at node:internal/main:30:1",
       "format:stack_trace"},
      {"update-alternatives 2025-06-24 14:36:53: run with --quiet\n"
       "update-alternatives 2025-06-24 14:36:53: link group pager updated",
       "format:timestamp_lines"},
      // A tool's messages, each at its level.
      {"npm ERR! code ENOENT\nnpm ERR! syscall open\nnpm ERR! path /home/ken/app/package.json",
       "format:build_report"},
      {"dpkg: error processing package foo (--configure):\ndpkg: error: dependency problems",
       "format:build_report"},
      {"gpg: WARNING: unsafe permissions on homedir\ngpg: error reading key: No public key",
       "format:build_report"},
  };
  for (const Case& c : cases) {
    const std::vector<fenx::Signal> votes = fenx::rule_hits(c.text, 1.0f);
    ASSERT_EQ(votes.size(), 1u) << c.text;
    EXPECT_EQ(votes[0].category, "log_line") << c.text;
    EXPECT_EQ(votes[0].note, c.note) << c.text;
  }
  // One such line, lines of different tools, or a level word that is no
  // tool's message are no log of this form.
  for (const char* text : {"npm ERR! code ENOENT", "npm ERR! code ENOENT\ndpkg: error: x",
                           "I error here\nI error there", "note: see below\nnote: and this"})
    for (const fenx::Signal& s : fenx::rule_hits(text, 1.0f)) EXPECT_NE(s.category, "log_line") << text;
  // A JSON log record is the log's: no structured-data vote beside it.
  for (const fenx::Signal& s : fenx::rule_hits("{\"time\":\"2024-01-15\",\"level\":\"info\"}", 1.0f))
    EXPECT_NE(s.category, "structured_data");
}

}  // namespace
