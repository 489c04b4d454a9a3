#include "extraction/zip_reader.h"

#include <zip.h>
#include <zstd.h>

#include <array>

namespace fenx {

namespace {

// Zstandard as ZIP numbers it; this libzip cannot inflate it itself, so the
// raw member is read and decompressed here.
constexpr uint16_t kZipMethodZstd = 93;
constexpr size_t kReadChunk = 64 * 1024;

using FilePtr = std::unique_ptr<zip_file_t, decltype(&zip_fclose)>;

std::array<uint32_t, 256> make_crc_table() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

// Reads a member through libzip, which inflates and checks the CRC at the end.
std::optional<std::string> read_plain(zip_t* zip, zip_uint64_t index, size_t max_bytes) {
  FilePtr file(zip_fopen_index(zip, index, 0), &zip_fclose);
  if (!file) return std::nullopt;
  std::string out;
  std::array<char, kReadChunk> chunk;
  while (true) {
    zip_int64_t n = zip_fread(file.get(), chunk.data(), chunk.size());
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    if (out.size() + static_cast<size_t>(n) > max_bytes) return std::nullopt;
    out.append(chunk.data(), static_cast<size_t>(n));
  }
  return out;
}

// Reads a Zstandard member raw, decompresses it as a stream and checks the
// size and CRC that the archive records.
std::optional<std::string> read_zstd(zip_t* zip, zip_uint64_t index, const zip_stat_t& stat,
                                     size_t max_bytes) {
  FilePtr file(zip_fopen_index(zip, index, ZIP_FL_COMPRESSED), &zip_fclose);
  if (!file) return std::nullopt;
  std::unique_ptr<ZSTD_DStream, decltype(&ZSTD_freeDStream)> stream(ZSTD_createDStream(), &ZSTD_freeDStream);
  if (!stream) return std::nullopt;
  ZSTD_DCtx_setParameter(stream.get(), ZSTD_d_windowLogMax, 27);
  std::string out;
  std::string input(ZSTD_DStreamInSize(), '\0');
  std::string output(ZSTD_DStreamOutSize(), '\0');
  size_t last_result = 1;
  bool any_input = false;
  while (true) {
    zip_int64_t n = zip_fread(file.get(), input.data(), input.size());
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    any_input = true;
    ZSTD_inBuffer in{input.data(), static_cast<size_t>(n), 0};
    while (in.pos < in.size) {
      ZSTD_outBuffer dest{output.data(), output.size(), 0};
      last_result = ZSTD_decompressStream(stream.get(), &dest, &in);
      if (ZSTD_isError(last_result)) return std::nullopt;
      if (out.size() + dest.pos > max_bytes) return std::nullopt;
      out.append(output.data(), dest.pos);
    }
  }
  // A frame that ended early leaves the decoder waiting for more input.
  if (!any_input || last_result != 0) return std::nullopt;
  if ((stat.valid & ZIP_STAT_SIZE) && stat.size != out.size()) return std::nullopt;
  if ((stat.valid & ZIP_STAT_CRC) && stat.crc != zip_crc32(0, out)) return std::nullopt;
  return out;
}

}  // namespace

struct ZipReader::Archive {
  zip_t* zip = nullptr;
  ~Archive() {
    if (zip != nullptr) zip_discard(zip);
  }
};

uint32_t zip_crc32(uint32_t crc, std::string_view bytes) {
  static const std::array<uint32_t, 256> kTable = make_crc_table();
  uint32_t c = crc ^ 0xFFFFFFFFu;
  for (char byte : bytes) c = kTable[(c ^ static_cast<uint8_t>(byte)) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::optional<ZipReader> ZipReader::open(std::string_view bytes) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  if (source == nullptr) {
    zip_error_fini(&error);
    return std::nullopt;
  }
  zip_t* zip = zip_open_from_source(source, ZIP_RDONLY, &error);
  zip_error_fini(&error);
  if (zip == nullptr) {
    zip_source_free(source);
    return std::nullopt;
  }
  auto archive = std::make_unique<Archive>();
  archive->zip = zip;
  return ZipReader(std::move(archive));
}

ZipReader::ZipReader(std::unique_ptr<Archive> archive) : archive_(std::move(archive)) {}
ZipReader::ZipReader(ZipReader&&) noexcept = default;
ZipReader& ZipReader::operator=(ZipReader&&) noexcept = default;
ZipReader::~ZipReader() = default;

std::vector<std::string> ZipReader::entry_names() const {
  std::vector<std::string> names;
  zip_int64_t count = zip_get_num_entries(archive_->zip, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(archive_->zip, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    if (name != nullptr) names.emplace_back(name);
  }
  return names;
}

std::optional<std::string> ZipReader::read(std::string_view name, size_t max_bytes) const {
  std::string key(name);
  zip_int64_t index = zip_name_locate(archive_->zip, key.c_str(), ZIP_FL_ENC_RAW);
  if (index < 0) return std::nullopt;
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(archive_->zip, static_cast<zip_uint64_t>(index), 0, &stat) != 0) return std::nullopt;
  if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE) return std::nullopt;
  // The recorded size is only a claim; the streaming reads enforce the bound.
  if ((stat.valid & ZIP_STAT_SIZE) && stat.size > max_bytes) return std::nullopt;
  if ((stat.valid & ZIP_STAT_COMP_METHOD) && stat.comp_method == kZipMethodZstd) {
    return read_zstd(archive_->zip, static_cast<zip_uint64_t>(index), stat, max_bytes);
  }
  return read_plain(archive_->zip, static_cast<zip_uint64_t>(index), max_bytes);
}

}  // namespace fenx
