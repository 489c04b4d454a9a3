#pragma once
// Checks on a candidate secret value found by its surroundings (a key word,
// a header, a URL, a command line): is it a real value, or a stand-in that
// only says where a secret would go?
#include <string_view>

namespace fenx {

// A stand-in rather than a secret: an environment or template look-up
// (`$DB_PASSWORD`, `${TOKEN}`, `{{ token }}`, `%API_KEY%`), a reference in
// code (`os.environ.get`, `config.db.password`, a call), a run of mask
// characters (`xxxx`, `****`), a placeholder word (`your_password_here`,
// `changeme`, `<token>`), or a documented example value (one holding the
// word "example", as the keys in service documentation do).
bool is_placeholder_value(std::string_view value);

// The value holds the word "example" in any case: service documentation
// marks its sample credentials so (AKIAIOSFODNN7EXAMPLE).
bool is_documented_example(std::string_view value);

// A token of a known shape that is a sample, not a credential: a documented
// example, one with a run of mask characters (sk_test_xxxxxxxx...) or one
// holding a placeholder word (your_key_here, changeme).
bool is_sample_token(std::string_view token);

// At least one ASCII letter and one ASCII digit.
bool has_ascii_digit_and_letter(std::string_view text);

// A password-like value: at least kMinPasswordChars characters, an ASCII
// letter, and a digit or a character that is neither letter nor digit.
// Words alone ("required", "optional") are prose, not passwords.
inline constexpr size_t kMinPasswordChars = 6;
bool looks_like_password(std::string_view value);

// The credentials of an HTTP Basic header: standard Base64 that decodes to
// printable text holding a colon after a non-empty user name and before a
// non-empty password.
bool is_basic_credentials(std::string_view base64);

}  // namespace fenx
