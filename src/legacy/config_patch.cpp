/*
 * Writes each noted site's older version text over the newer one in the loaded buffer. It then
 * recomputes the record's XOR checksum over the patched text and writes it as two uppercase hex
 * digits after the "*"; the reader noted only sites where both fit exactly.
 */
#include "legacy/config_patch.h"

#include <cstring>
#include <span>
#include <string_view>

#include "header/header_reader.h"

namespace datmend {

void lower_config_versions(FileState& state) {
  const std::span<uint8_t> file = state.bytes();
  for (const VersionSite& site : state.version_sites) {
    char* const record = reinterpret_cast<char*>(file.data() + site.record_start);
    std::memcpy(file.data() + site.version_start, site.older_text.data(), site.older_text.size());
    const size_t star = site.star - site.record_start;
    const uint8_t x = header_record_checksum(std::string_view(record, star), star);
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    record[star + 1] = DIGITS[x >> 4];
    record[star + 2] = DIGITS[x & 0x0F];
  }
}

}  // namespace datmend
