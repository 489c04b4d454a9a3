/*
 * Opens an in-memory ZIP through the runtime-bound libzip table and streams entries out by name.
 * stream() looks the entry up, rejects encrypted members and recorded sizes over the bound, then
 * sends Zstandard members to stream_zstd and all others to stream_plain. Both helpers count the
 * bytes they produce against max_bytes and hand each chunk to the sink. read() is stream() with a
 * sink that appends everything.
 */
#include "extraction/zip_reader.h"

#include <zstd.h>

#include <array>

#include "extraction/zip_library.h"

namespace fenx {

namespace {

// Zstandard as ZIP numbers it; this libzip cannot inflate it itself, so the
// raw member is read and decompressed here.
constexpr uint16_t kZipMethodZstd = 93;
// Each libzip read asks for at most 64 KiB, so a plain member is never held whole by the reader.
constexpr size_t kReadChunk = 64 * 1024;

using FilePtr = std::unique_ptr<zip_file_t, int (*)(zip_file_t*)>;

// Byte n run through eight shift-and-xor rounds of the reflected polynomial, giving the table
// zip_crc32 indexes by its low byte.
std::array<uint32_t, 256> make_crc_table() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

using StreamEnd = ZipReader::StreamEnd;

// Streams a member through libzip, which inflates it and checks the CRC when
// the last byte has been read.
StreamEnd stream_plain(const ZipLibrary& lib, zip_t* zip, zip_uint64_t index, size_t max_bytes,
                       const ZipReader::ChunkSink& sink) {
  FilePtr file(lib.fopen_index(zip, index, 0), lib.fclose);
  if (!file) return StreamEnd::failed;
  std::string chunk(kReadChunk, '\0');
  size_t total = 0;
  while (true) {
    zip_int64_t n = lib.fread(file.get(), chunk.data(), chunk.size());
    if (n < 0) return StreamEnd::failed;
    if (n == 0) return StreamEnd::complete;
    total += static_cast<size_t>(n);
    // The bound is checked after each read, so chunks sent before the overflow have already
    // reached the sink when this fails.
    if (total > max_bytes) return StreamEnd::failed;
    if (!sink(std::string_view(chunk.data(), static_cast<size_t>(n)))) return StreamEnd::stopped;
  }
}

// Streams a Zstandard member: read raw, decompressed here, its size and CRC
// checked against what the archive records.
StreamEnd stream_zstd(const ZipLibrary& lib, zip_t* zip, zip_uint64_t index, const zip_stat_t& stat,
                      size_t max_bytes, const ZipReader::ChunkSink& sink) {
  // ZIP_FL_COMPRESSED yields the stored bytes without libzip's own decompression, leaving the
  // Zstandard frame intact.
  FilePtr file(lib.fopen_index(zip, index, ZIP_FL_COMPRESSED), lib.fclose);
  if (!file) return StreamEnd::failed;
  std::unique_ptr<ZSTD_DStream, decltype(&ZSTD_freeDStream)> stream(ZSTD_createDStream(), &ZSTD_freeDStream);
  if (!stream) return StreamEnd::failed;
  // Frames whose window needs more than 2^27 bytes (128 MiB) make the decoder report an error
  // instead of allocating it.
  ZSTD_DCtx_setParameter(stream.get(), ZSTD_d_windowLogMax, 27);
  std::string input(ZSTD_DStreamInSize(), '\0');
  std::string output(ZSTD_DStreamOutSize(), '\0');
  size_t total = 0;
  uint32_t crc = 0;
  // ZSTD_decompressStream returns 0 only when a frame is fully decoded and flushed. Starting at 1
  // means a member whose reads never ran the decoder cannot pass as complete.
  size_t last_result = 1;
  bool any_input = false;
  while (true) {
    zip_int64_t n = lib.fread(file.get(), input.data(), input.size());
    if (n < 0) return StreamEnd::failed;
    if (n == 0) break;
    any_input = true;
    ZSTD_inBuffer in{input.data(), static_cast<size_t>(n), 0};
    while (in.pos < in.size) {
      ZSTD_outBuffer dest{output.data(), output.size(), 0};
      last_result = ZSTD_decompressStream(stream.get(), &dest, &in);
      if (ZSTD_isError(last_result)) return StreamEnd::failed;
      total += dest.pos;
      if (total > max_bytes) return StreamEnd::failed;
      // A call that consumed input but produced no output is skipped; the loop keeps feeding until
      // this input buffer is used up.
      if (dest.pos == 0) continue;
      std::string_view piece(output.data(), dest.pos);
      crc = zip_crc32(crc, piece);
      if (!sink(piece)) return StreamEnd::stopped;
    }
  }
  // A frame that ended early leaves the decoder waiting for more input.
  if (!any_input || last_result != 0) return StreamEnd::failed;
  // Checked only when libzip reports the field as valid; the CRC is computed over the decompressed
  // bytes, as ZIP records it.
  if ((stat.valid & ZIP_STAT_SIZE) && stat.size != total) return StreamEnd::failed;
  if ((stat.valid & ZIP_STAT_CRC) && stat.crc != crc) return StreamEnd::failed;
  return StreamEnd::complete;
}

}  // namespace

// Owns the opened archive; a moved-from ZipReader holds no Archive, so the zip_t is discarded
// exactly once.
struct ZipReader::Archive {
  const ZipLibrary* lib = nullptr;
  zip_t* zip = nullptr;
  ~Archive() {
    if (zip != nullptr) lib->discard(zip);
  }
};

uint32_t zip_crc32(uint32_t crc, std::string_view bytes) {
  static const std::array<uint32_t, 256> kTable = make_crc_table();
  // The pre- and post-inversion let calls chain: feeding "1234" and then "56789" gives the same
  // 0xCBF43926 as "123456789" at once. An empty input returns crc unchanged.
  uint32_t c = crc ^ 0xFFFFFFFFu;
  for (char byte : bytes) c = kTable[(c ^ static_cast<uint8_t>(byte)) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::optional<ZipReader> ZipReader::open(std::string_view bytes) {
  const ZipLibrary* lib = zip_library();
  if (lib == nullptr) return std::nullopt;
  zip_error_t error;
  lib->error_init(&error);
  // Freep is 0, so libzip only borrows the caller's bytes, which is why they must outlive the
  // reader.
  zip_source_t* source = lib->source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  if (source == nullptr) {
    lib->error_fini(&error);
    return std::nullopt;
  }
  zip_t* zip = lib->open_from_source(source, ZIP_RDONLY, &error);
  lib->error_fini(&error);
  if (zip == nullptr) {
    // When the open fails, the source is not taken over by an archive, so it is freed here; after
    // a successful open, discard releases it with the archive.
    lib->source_free(source);
    return std::nullopt;
  }
  auto archive = std::make_unique<Archive>();
  archive->lib = lib;
  archive->zip = zip;
  return ZipReader(std::move(archive));
}

ZipReader::ZipReader(std::unique_ptr<Archive> archive) : archive_(std::move(archive)) {}
ZipReader::ZipReader(ZipReader&&) noexcept = default;
ZipReader& ZipReader::operator=(ZipReader&&) noexcept = default;
ZipReader::~ZipReader() = default;

std::vector<std::string> ZipReader::entry_names() const {
  std::vector<std::string> names;
  const ZipLibrary& lib = *archive_->lib;
  // A negative count from libzip makes the loop run zero times, giving an empty list.
  zip_int64_t count = lib.get_num_entries(archive_->zip, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = lib.get_name(archive_->zip, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    if (name != nullptr) names.emplace_back(name);
  }
  return names;
}

std::optional<std::string> ZipReader::read(std::string_view name, size_t max_bytes) const {
  std::string out;
  // This sink never returns false, so only complete or failed can come back.
  const StreamEnd end = stream(name, max_bytes, [&out](std::string_view chunk) {
    out.append(chunk);
    return true;
  });
  if (end != StreamEnd::complete) return std::nullopt;
  return out;
}

ZipReader::StreamEnd ZipReader::stream(std::string_view name, size_t max_bytes, const ChunkSink& sink) const {
  const ZipLibrary& lib = *archive_->lib;
  std::string key(name);
  // ZIP_FL_ENC_RAW matches the name's stored bytes, the same form entry_names returns. The copy
  // into key supplies the terminating NUL.
  zip_int64_t index = lib.name_locate(archive_->zip, key.c_str(), ZIP_FL_ENC_RAW);
  if (index < 0) return StreamEnd::failed;
  zip_stat_t stat;
  lib.stat_init(&stat);
  if (lib.stat_index(archive_->zip, static_cast<zip_uint64_t>(index), 0, &stat) != 0)
    return StreamEnd::failed;
  if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
    return StreamEnd::failed;
  // The recorded size is only a claim; the streaming reads enforce the bound.
  if ((stat.valid & ZIP_STAT_SIZE) && stat.size > max_bytes) return StreamEnd::failed;
  // Any method other than Zstandard goes to libzip, which fails the read when it cannot decompress
  // it.
  if ((stat.valid & ZIP_STAT_COMP_METHOD) && stat.comp_method == kZipMethodZstd) {
    return stream_zstd(lib, archive_->zip, static_cast<zip_uint64_t>(index), stat, max_bytes, sink);
  }
  return stream_plain(lib, archive_->zip, static_cast<zip_uint64_t>(index), max_bytes, sink);
}

}  // namespace fenx
