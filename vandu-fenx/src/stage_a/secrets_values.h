#pragma once
// Checks on a candidate secret value found by its surroundings (a key word,
// a header, a URL, a command line): is it a real value, or a stand-in that
// only says where a secret would go?
#include <string_view>

#include "util/regex_engine.h"

namespace fenx {

// A stand-in rather than a secret: an environment or template look-up
// (`$DB_PASSWORD`, `${TOKEN}`, `{{ token }}`, `%API_KEY%`, Maven's and
// Ant's `@db.password@`), a reference in code (`os.environ.get`,
// `config.db.password`, a call), a run of mask characters (`xxxx`,
// `****`), a placeholder word (`your_password_here`, `changeme`,
// `<token>`), a format string's field (`{password}`), a value kept
// encrypted (`{cipher}…`), a documented example value (one holding the
// word "example", as the keys in service documentation do), or a key its
// service publishes for browsers and apps to hold (see is_public_key).
bool is_placeholder_value(std::string_view value);

// A key that its service issues to be published, in web pages and apps,
// by a prefix of its own: Mapbox's public tokens ("pk.eyJ"), PostHog's
// project keys ("phc_"), Supabase's publishable keys, Langfuse's public
// keys ("pk-lf-").
bool is_public_key(std::string_view value);

// "password= host=db": an empty value, and the blank after the sign reaches
// the next assignment's name; "password:" ending a YAML line whose next
// line opens its mapping ("valueFrom:"). A value after a word ("is", "je")
// is no such look-ahead.
bool is_next_assignment(std::string_view text, Span value);

// "password: hunter2  # example only": a comment after the value on its
// line says that it is an example, a sample or a placeholder.
bool is_marked_as_example(std::string_view text, Span value);

// "STRIPE_PRICE_ID=price_1N…": a text that is a variable's name, its sign
// and a value is an assignment, not one token.
bool is_named_assignment(std::string_view text);

// The value holds the word "example" in any case: service documentation
// marks its sample credentials so (AKIAIOSFODNN7EXAMPLE).
bool is_documented_example(std::string_view value);

// The value is a key word itself ("postgres://user:password@host",
// "secret: secret"): the document names where a secret goes.
bool is_key_word_value(std::string_view value);

// A token of a known shape that is a sample, not a credential: a documented
// example, one with a run of mask characters (sk_test_xxxxxxxx...) or one
// holding a placeholder word (your_key_here, changeme).
bool is_sample_token(std::string_view token);

// "--stdin", "-p", "--password-file": an option of a command, not the value
// it is given. A password may start with a dash as well ("-ta*WUKf1").
bool is_command_option(std::string_view value);

// At least one ASCII letter and one ASCII digit.
bool has_ascii_digit_and_letter(std::string_view text);

// A password-like value: at least kMinPasswordChars characters, an ASCII
// letter, and a digit or a character that is neither letter nor digit.
// Words alone ("required", "optional") are prose, not passwords.
inline constexpr size_t kMinPasswordChars = 6;
bool looks_like_password(std::string_view value);

// A password given in a sentence or on a line of its own: printable ASCII of
// kMinPasswordChars to kMaxSpokenPasswordChars characters with a letter, and
// a digit, a symbol or a capital inside a word. "required", "see-vault" and
// a word in another script are words of the sentence, not passwords.
inline constexpr size_t kMaxSpokenPasswordChars = 64;
bool looks_like_spoken_password(std::string_view value);

// Words and numbers joined by punctuation ("world-europe-68123456",
// "www.bbc.co.uk/news", "v2.14.3-rc.1"): each part is a lower-case word, a
// capitalised word, a short capital word or a number. Random tokens mix
// cases and digits inside their parts.
bool is_wordy(std::string_view text);

// Hexadecimal digits in one letter case as long as a SHA-1, SHA-256 or
// SHA-512 digest: a checksum or a commit, far more often than a key.
bool is_hex_digest(std::string_view text);

// The name of a thing rather than a key to it, for a text that is one
// random-looking run: a path or resource name with several word segments
// ("/var/lib/docker/overlay2/…/diff", "projects/p-1/secrets/db/versions/2"),
// a dotted version number inside a file or package name
// ("python3.12-venv_3.12.3-1+deb12u1_amd64"), a cloud object's id (a
// lower-case type prefix and an underscore or a dash, then the id:
// "evt_1Nq…", "sg-0ed5…") or a dotted id whose head is words
// ("ocid1.instance.oc1.eu-frankfurt-1.…"), or a build or commit name made of
// words, numbers and a short commit hash ("build-43013126-e856d49"), or a
// file's name with its extension ("session_tjyhxd9n.log").
bool names_a_resource(std::string_view text);

// "arn:aws:secretsmanager:eu-west-1:123456789012:secret:prod/db-AbC123": a
// resource name whose parts are joined by colons names a secret, it does
// not hold one. True when the word before the value (back to a blank or a
// quote) holds two colons or more.
bool is_in_colon_joined_name(std::string_view text, Span value);

// Shannon entropy in bits per byte (0..8) of the bytes; 0 for no bytes.
double shannon_entropy(std::string_view bytes);

// A value that can be a generated key or token: at least one ASCII letter
// and digit, more than kTokenValueMinEntropy bits per byte, not words joined
// by punctuation and not a placeholder.
inline constexpr double kTokenValueMinEntropy = 3.3;
bool looks_like_token_value(std::string_view value);

// Where a token found by its published shape really ends: services widen
// their formats over time (GitLab's routable tokens add ".01." and a
// suffix after the body the shape describes), and a mask that stopped at
// the old shape's end would leave the rest readable. A "." "-" or "_"
// followed by a letter or digit continues the token, and so do the "-"
// and "_" that end a Base64url body; the end of a sentence does not.
size_t token_run_end(std::string_view text, size_t end);

// The credentials of an HTTP Basic header: standard Base64 that decodes to
// printable text holding a colon after a non-empty user name and before a
// non-empty password.
bool is_basic_credentials(std::string_view base64);

}  // namespace fenx
