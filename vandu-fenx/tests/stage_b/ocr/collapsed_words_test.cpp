#include "stage_b/ocr/collapsed_words.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace fenx {
namespace {

TEST(CollapsedWords, RunTogethersAreDoubledNarrowOrRnLetters) {
  struct Case {
    const char* full;
    const char* collapsed;
    bool runs_together;
  };
  const Case cases[] = {
      {"coffee", "coffe", true},                            // one of a doubled pair
      {"mirror", "miror", true},                            //
      {"files", "fles", true},                              // a narrow letter
      {"filter", "fiter", true},                            //
      {"morning", "moming", true},                          // rn as m
      {"corner", "comer", true},                            //
      {"settings", "setings", true},                        //
      {"office", "ofice", true},                            //
      {"billing", "biing", true},                           // two run-togethers
      {"morning", "mornin", false},                         // a wide letter lost
      {"settings", "seings", true},                         // two narrow letters
      {"settings", "sengs", false},                         // three run-togethers
      {"member", "member", false},                          // equal
      {"moming", "morning", false},                         // the other way
      {"tuesday", "wednesday", false}, {"11", "1", false},  // digits are not letters
      {"Journal", "Joumal", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(runs_together_into(c.full, c.collapsed), c.runs_together) << c.full << " / " << c.collapsed;
}

TEST(CollapsedWords, OnlyTheSecondReadingsRunTogetherWordsAreTaken) {
  struct Case {
    const char* line;
    const char* second;
    const char* restored;
  };
  const Case cases[] = {
      // Run-together words mended, the rest as the recogniser read it.
      {"Joumal kitchen member miror.", "Journal kitchen member mirror.", "Journal kitchen member mirror."},
      // A split inside a word, and a split in the wrong place.
      {"Contr act me mber lad der!", "Contract member ladder!", "Contract member ladder!"},
      {"summerl ibrary files", "summer library files", "summer library files"},
      // The second reading's other mistakes are not taken.
      {"Sam paid $921.87 on Wednesday, Nov 18", "5am paid $92l.87 0n Wednesday. Nov l8",
       "Sam paid $921.87 on Wednesday, Nov 18"},
      // Words of code keep the recogniser's spacing.
      {"Call main() once", "Call main () once", "Call main() once"},
      // Words the second reading leaves out or adds are of no matter.
      {"status draft ofice export", "draft office", "status draft office export"},
      {"draft setings", "noise draft settings more", "draft settings"},
      // Nothing read a second time, or nothing to mend: the line as read.
      {" Order notes archive", "", " Order notes archive"},
      {" Order notes archive", "Order notes archive", " Order notes archive"},
  };
  for (const Case& c : cases) EXPECT_EQ(restore_collapsed_words(c.line, c.second), c.restored) << c.line;
}

TEST(CollapsedWords, OnlyLinesWithLettersSideBySideMayHoldRunTogethers) {
  const std::pair<const char*, bool> cases[] = {
      {"Total 13.10", true}, {"$1,234.50", false}, {"12:30 - 4 / 7", false},
      {"a b c 1", false},    {"", false},          {"x.y", false},
      {"Q1", false},         {"Qty", true},
  };
  for (auto [line, may] : cases) EXPECT_EQ(may_hold_run_together(line), may) << line;
}

// A dictionary of the words the cases below hold, in lower case as asked.
bool known(const std::string& word) {
  static const std::set<std::string> words = {
      "journal", "kitchen", "member", "ladder", "contract", "settings", "call", "main",
      "once",    "run",     "office", "me",     "lad",      "der",      "act",  "into",
      "report",  "re",      "port",   "files",  "of",       "paid",     "on",   "nov"};
  return words.count(word) > 0;
}

TEST(CollapsedWords, LinesWithAWordTheReaderLacksOrASplitWordAreReadAgain) {
  struct Case {
    const char* line;
    bool shows;
  };
  const Case cases[] = {
      {"Journal kitchen member", false},  // every word known, capitals folded
      {"Joumal kitchen member", true},    // a run-together leaves no word
      {"Settings of the ofice", true},    //
      {"kitchen me mber", true},          // "mber" is none
      {"lad der", true},                  // both words, and so are they joined
      {"Contr act", true},                //
      {"re port", true},                  //
      {"report of files", false},         //
      {"call main() once;", false},       // signs part letter runs
      {"run_office(a, b)", false},        // "a" and "b" are too short to ask about
      {"paid $921.87 on Nov 18", false},  // digits are no letters
      {"paid 12 on 18", false},           //
      {"files, member", false},           // a sign between the words: no split
      {"files,member", false},            //
      {"member files.", false},           //
      {"src/main.rs", true},              // a run no dictionary holds
      {"", false},                        //
  };
  for (const Case& c : cases) EXPECT_EQ(shows_run_together(c.line, known), c.shows) << c.line;
}

}  // namespace
}  // namespace fenx
