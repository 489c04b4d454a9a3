#include "stage_a/value_kinds_codes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "stage_a/rule_hits.h"
#include "stage_a/value_kinds.h"

namespace {

struct Case {
  const char* text;
  bool code;
};

// Messages as services send their codes, in many languages and phrasings,
// and texts that give another thing's code or a number near the word.
TEST(OneTimeCodeMessage, Table) {
  const Case cases[] = {
      {"Ihr Code lautet 739201", true},
      {"Ihr Bestätigungscode: 551023. Geben Sie ihn nicht weiter.", true},
      {"Votre code de vérification est 204718", true},
      {"Code de confirmation : 66 12 09.", true},
      {"Tu código de verificación es 918273", true},
      {"Il tuo codice di verifica è 665201", true},
      {"Uw verificatiecode is 448120", true},
      {"Kod weryfikacyjny: 883021", true},
      {"Код для входа: 4821. Никому не сообщайте его.", true},
      {"验证码：839201，5分钟内有效。", true},
      {"認証コード: 772910", true},
      {"인증번호 [482019]를 입력해주세요.", true},
      {"کد تایید شما: 58213", true},
      {"קוד האימות שלך הוא 472910", true},
      {"Doğrulama kodunuz: 482019", true},
      {"Vahvistuskoodisi on 482019", true},
      {"G-123456 is your Google verification code.", true},
      {"Use 482-019 to verify your Instagram account.", true},
      {"Your Uber code: 4821. Never share this code.", true},
      {"Your Apple ID Code is: 482019.\n\n@apple.com #482019", true},
      // The sentence names the code first and gives it last, with what it
      // is for in between.
      {"Your OTP for transaction of INR 1,250.00 at AMAZON is 482913. Valid for 10 mins.", true},
      {"OTP for txn of Rs 500.00 at FLIPKART on your card ending XX12 is 739201", true},
      {"Der Bestätigungscode für Ihre Anmeldung bei Beispiel ist 582910.", true},
      {"Le code de vérification pour votre compte Exemple est 448120", true},
      {"Your OTP was sent by SMS. The reference of your payment is 482913.", false},
      {"Your OTP for the payment of today is 4821", false},
      {"Your tracking code for the parcel sent yesterday is 48291038", false},
      {"Promo code for the summer sale in all stores is 202455", false},
      {"Dear customer, OTP for your online payment of EUR 49.99 at SHOPNAME is 847261. Never share it.",
       true},
      // Another thing's code.
      {"ZIP code: 94103", false},
      {"Postal code: 10115", false},
      {"Code postal : 75002", false},
      {"Error code: 1603", false},
      {"Fehlercode 4711 beim Start", false},
      {"Area code: 0211", false},
      {"Der Türcode ist 4711", false},
      {"Rabattcode 482019 gilt bis Sonntag", false},
      {"Booking code: 482019, seat 14C", false},
      {"Kundencode: 482019", false},
      {"Employee code 482019 is missing from the list", false},
      // A number near the word that is no code.
      {"Code review at 1400 tomorrow", false},
      {"the code runs on port 8080 now", false},
      {"I wrote that code in 2019", false},
      {"The G-1234 model is discontinued", false},
      {"Codes 482019 and 771204 both failed", false},
      {"Verify the amount of 1250 EUR, then the code 482019", false},
      {"Your code is 12.50", false},
      {"code +49301234", false},
      {"PIN 1234 doesn't work", false},
      {"482019", false},
  };
  for (const Case& c : cases) EXPECT_EQ(fenx::is_one_time_code_message(c.text), c.code) << c.text;
  // A code comes in a message, not deep in a document.
  EXPECT_FALSE(fenx::is_one_time_code_message(std::string(1100, 'x') + " Your code is 482019"));
}

TEST(OneTimeCode, KindsAndVotes) {
  struct VoteCase {
    const char* text;
    const char* note;  // nullptr: no one-time-code vote
  };
  const VoteCase cases[] = {
      {"Ihr Code lautet 739201", "rule:otp_context"},
      {"Your verification code is 123456", "rule:otp_context"},
      {"your zip code is 94103", nullptr},
      {"Product code: 40012345", nullptr},
      {"482-019", "rule:otp_bare"},
  };
  for (const VoteCase& c : cases) {
    bool voted = false;
    for (const fenx::Signal& s : fenx::rule_hits(c.text, 1.0f)) {
      if (s.category != "otp_code") continue;
      voted = true;
      EXPECT_EQ(s.note, c.note == nullptr ? "" : c.note) << c.text;
    }
    EXPECT_EQ(voted, c.note != nullptr) << c.text;
    const std::vector<std::string> kinds = fenx::value_kinds(c.text);
    EXPECT_EQ(std::find(kinds.begin(), kinds.end(), "otp") != kinds.end(), c.note != nullptr) << c.text;
  }
}

TEST(OtherCode, QualifyingWordBeforeAfterOrInside) {
  const std::string text = "ZIP code, code postal, Fehlercode, your code";
  EXPECT_TRUE(fenx::names_other_code(text, 4, 8));     // ZIP code
  EXPECT_TRUE(fenx::names_other_code(text, 10, 14));   // code postal
  EXPECT_TRUE(fenx::names_other_code(text, 29, 33));   // Fehlercode
  EXPECT_FALSE(fenx::names_other_code(text, 40, 44));  // your code
  // Only within the phrase: a comma, a stop or a colon ends it.
  const std::string phrases = "Promo-Code; Dear customer, OTP; Room. Code; order: code";
  EXPECT_TRUE(fenx::names_other_code(phrases, 6, 10));    // Promo-Code
  EXPECT_FALSE(fenx::names_other_code(phrases, 27, 30));  // customer, OTP
  EXPECT_FALSE(fenx::names_other_code(phrases, 38, 42));  // Room. Code
  EXPECT_FALSE(fenx::names_other_code(phrases, 51, 55));  // order: code
}

}  // namespace
