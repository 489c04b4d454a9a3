/*
 * Computes a file's SHA-256 digest as lower-case hex, reading the file in 64 KiB chunks. It feeds
 * the chunks to the cryptography library's digest functions, which are looked up at run time on
 * first use. Failure to open or read the file, or to load or bind the library, comes back as an
 * error instead of a digest.
 */
#include "models/sha256_file.h"

#include <openssl/evp.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/dynamic_library.h"

namespace fenx {

namespace {

constexpr size_t kReadChunk = 1 << 16;
// The cryptography library is bound at run time: only downloads check
// digests, and loading it at every start would cost tens of thousands of
// relocations. Its soname on this platform:
constexpr const char* kCryptoLibraryFile = "libcrypto.so.3";

struct Sha256Functions {
  EVP_MD_CTX* (*context_new)();
  void (*context_free)(EVP_MD_CTX*);
  const EVP_MD* (*sha256)();
  int (*init)(EVP_MD_CTX*, const EVP_MD*, ENGINE*);
  int (*update)(EVP_MD_CTX*, const void*, size_t);
  int (*final)(EVP_MD_CTX*, unsigned char*, unsigned int*);
};

// Loads and binds under call_once, so this happens once per process. Binding stops at the first
// symbol that fails, and the failure is kept: later calls return null without trying again.
const Sha256Functions* sha256_functions() {
  static std::once_flag once;
  static Sha256Functions f{};
  static bool loaded = false;
  std::call_once(once, [] {
    auto lib = platform::DynamicLibrary::open(kCryptoLibraryFile);
    loaded = lib.ok() && lib->bind("EVP_MD_CTX_new", f.context_new) &&
             lib->bind("EVP_MD_CTX_free", f.context_free) && lib->bind("EVP_sha256", f.sha256) &&
             lib->bind("EVP_DigestInit_ex", f.init) && lib->bind("EVP_DigestUpdate", f.update) &&
             lib->bind("EVP_DigestFinal_ex", f.final);
  });
  return loaded ? &f : nullptr;
}

}  // namespace

// The file is opened before the library is loaded, so a missing or unreadable file reports the
// system's error text even where the library is absent.
Result<std::string> sha256_file(const std::filesystem::path& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return make_error(std::strerror(errno));
  const Sha256Functions* evp = sha256_functions();
  if (evp == nullptr) return make_error("SHA-256 is unavailable");
  // The context is released with the library's own free function on every return path.
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(evp->context_new(), evp->context_free);
  if (!context || evp->init(context.get(), evp->sha256(), nullptr) != 1)
    return make_error("SHA-256 is unavailable");
  std::vector<unsigned char> buffer(kReadChunk);
  size_t n;
  // fread returns 0 both at end of file and on error; the ferror check below tells the two apart.
  while ((n = std::fread(buffer.data(), 1, buffer.size(), file.get())) > 0)
    evp->update(context.get(), buffer.data(), n);
  if (std::ferror(file.get())) return make_error(std::strerror(errno));
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  evp->final(context.get(), digest, &length);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  // Each byte becomes two hex digits, high nibble first: 0x3a gives "3a", so the 32 bytes of a
  // SHA-256 digest give 64 characters.
  for (unsigned int i = 0; i < length; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 0xF];
  }
  return hex;
}

}  // namespace fenx
