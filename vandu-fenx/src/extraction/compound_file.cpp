#include "extraction/compound_file.h"

#include <cstdint>

#include "util/byte_order.h"

namespace fenx {

namespace {

constexpr std::string_view kSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
constexpr size_t kHeaderSize = 512;
constexpr size_t kHeaderDifatEntries = 109;
constexpr size_t kHeaderDifatOffset = 0x4C;
constexpr size_t kDirectoryEntrySize = 128;
constexpr uint32_t kMaxRegularSector = 0xFFFFFFFA;
constexpr uint8_t kEntryStorage = 1;
constexpr uint8_t kEntryStream = 2;

// Past the end a 32-bit field reads as 0xFFFFFFFF, above every regular
// sector number, and a 16-bit field as 0.
uint32_t u32_at(std::string_view bytes, size_t offset) {
  return offset + 4 > bytes.size() ? 0xFFFFFFFF : le32_at(bytes, offset);
}

uint16_t u16_at(std::string_view bytes, size_t offset) {
  return offset + 2 > bytes.size() ? 0 : le16_at(bytes, offset);
}

class CompoundFile {
 public:
  CompoundFile(std::string_view bytes, unsigned sector_shift)
      : bytes_(bytes), sector_size_(size_t{1} << sector_shift) {}

  // The sector's bytes, empty when it lies outside the file.
  std::string_view sector(uint32_t id) const {
    if (id > kMaxRegularSector) return {};
    size_t offset = (static_cast<size_t>(id) + 1) * sector_size_;
    if (offset >= bytes_.size()) return {};
    return bytes_.substr(offset, sector_size_);
  }

  size_t sector_count() const { return bytes_.size() / sector_size_; }
  size_t sector_size() const { return sector_size_; }

 private:
  std::string_view bytes_;
  size_t sector_size_;
};

// The allocation table: the sectors it lives in are listed in the header and
// then in a chain of further list sectors.
std::vector<uint32_t> read_allocation_table(const CompoundFile& file, std::string_view bytes) {
  std::vector<uint32_t> fat_sectors;
  const size_t limit = file.sector_count() + 1;
  // A damaged list may repeat sectors; the table never spans more sectors
  // than the file has.
  auto add = [&](uint32_t id) {
    if (id <= kMaxRegularSector && fat_sectors.size() < limit) fat_sectors.push_back(id);
  };
  for (size_t i = 0; i < kHeaderDifatEntries; ++i) add(u32_at(bytes, kHeaderDifatOffset + 4 * i));
  uint32_t next = u32_at(bytes, 0x44);
  const size_t per_sector = file.sector_size() / 4 - 1;
  for (size_t hops = 0; next <= kMaxRegularSector && hops < limit; ++hops) {
    std::string_view list = file.sector(next);
    if (list.size() < file.sector_size()) break;
    for (size_t i = 0; i < per_sector; ++i) add(u32_at(list, 4 * i));
    next = u32_at(list, 4 * per_sector);
  }
  std::vector<uint32_t> table;
  for (uint32_t id : fat_sectors) {
    std::string_view sector = file.sector(id);
    for (size_t k = 0; k + 4 <= sector.size(); k += 4) table.push_back(u32_at(sector, k));
  }
  return table;
}

std::string entry_name(std::string_view entry) {
  uint16_t length = u16_at(entry, 0x40);  // in bytes, with the terminating zero
  if (length < 2 || length > 64) return {};
  std::string name;
  for (size_t k = 0; k + 2 <= static_cast<size_t>(length - 2); k += 2) {
    uint16_t unit = u16_at(entry, k);
    name.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
  }
  return name;
}

}  // namespace

bool is_compound_file(std::string_view bytes) { return bytes.starts_with(kSignature); }

std::vector<std::string> compound_file_entry_names(std::string_view bytes) {
  std::vector<std::string> names;
  if (!is_compound_file(bytes) || bytes.size() < kHeaderSize) return names;
  uint16_t shift = u16_at(bytes, 0x1E);
  if (shift != 9 && shift != 12) return names;
  CompoundFile file(bytes, shift);
  std::vector<uint32_t> table = read_allocation_table(file, bytes);
  uint32_t id = u32_at(bytes, 0x30);
  // A chain can loop in a damaged file; it never has more links than sectors.
  for (size_t hops = 0; id <= kMaxRegularSector && hops <= file.sector_count(); ++hops) {
    std::string_view sector = file.sector(id);
    for (size_t offset = 0; offset + kDirectoryEntrySize <= sector.size(); offset += kDirectoryEntrySize) {
      std::string_view entry = sector.substr(offset, kDirectoryEntrySize);
      uint8_t type = static_cast<uint8_t>(entry[0x42]);
      if (type != kEntryStorage && type != kEntryStream) continue;
      std::string name = entry_name(entry);
      if (!name.empty()) names.push_back(std::move(name));
    }
    if (id >= table.size()) break;
    id = table[id];
  }
  return names;
}

}  // namespace fenx
