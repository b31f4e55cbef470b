// The walk over the flight regions of a data file, shared by the conversion and the legacy
// copy. The regions follow the text header back to back, one per directory entry in
// directory order, each 2 x length_words bytes long (layout in flight_format.h). Each
// entry is checked before its region is used; every failure is fatal:
//   "Data ends unexpectedly"            the region ends at or beyond the end of the file
//   "Flight %u data length too short"   fewer than 7 words
// A region that ends exactly at the end of the file is refused too: a flight of 7 words
// has its header's checksum byte just past its region, the first byte of whatever follows.
#ifndef DATMEND_FLIGHT_REGION_WALK_H_
#define DATMEND_FLIGHT_REGION_WALK_H_

#include <cstddef>
#include <cstdint>
#include <span>

#include "flight/flight_format.h"
#include "flight/record_layout.h"
#include "header/file_state.h"

namespace datmend {

struct FlightRegion {
  uint16_t flight_number = 0;  // the directory entry's
  size_t start = 0;            // offset of the region's first byte in the file
  size_t size = 0;             // 2 x length_words
};

struct RegionWalk {
  uint32_t next_entry = 0;
  // The next region's start; 64 bits keep every sum exact, and data_start may lie one
  // byte beyond the end of the file.
  uint64_t position = 0;
};

// A walk from the first directory entry.
RegionWalk start_region_walk(const HeaderValues& header);

// Checks the next entry and gives its region; false after the last entry.
bool next_region(RegionWalk& walk, const FileState& state, FlightRegion* region);

// Where the flight header's checksum byte lies in the file: after its 14 bytes, inside the
// region unless the region has exactly 7 words.
inline size_t header_checksum_offset(const FlightRegion& region) {
  return region.start + FLIGHT_HEADER_COVERED_BYTES;
}
inline bool header_checksum_inside(const FlightRegion& region) {
  return FLIGHT_HEADER_COVERED_BYTES < region.size;
}

// Checks the flight header's checksum byte; "Flight header checksum failed" when it is of
// neither form.
void check_flight_header(std::span<const uint8_t> file, const FlightRegion& region,
                         bool older_format);

// The data records of a region follow its header back to back. A record starts at `pos`
// while at least four bytes remain; a rest of one to three bytes is ignored.
inline constexpr size_t FIRST_RECORD = FLIGHT_HEADER_TOTAL_BYTES;
inline bool record_at(std::span<const uint8_t> region, size_t pos) {
  return pos + RECORD_FIXED_BYTES < region.size();
}

// Reads the layout of the record that begins at record[0] (`record` runs to the region's
// end) and checks its checksum byte. Fatal: "Unexpected end of data record" when a part
// lies at or beyond the region's end, "Data checksum failed". The record is
// layout.checksum_offset + 1 bytes long.
RecordLayout check_record(std::span<const uint8_t> record, bool older_format);

}  // namespace datmend

#endif  // DATMEND_FLIGHT_REGION_WALK_H_
