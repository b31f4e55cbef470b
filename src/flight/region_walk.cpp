/*
 * Walks the flight regions in directory order, each starting where the previous one ended, and
 * checks flight header and record checksums; every failure is a fatal input error. next_region
 * advances next_entry and position only after its checks pass, so regions come out in sequence.
 */
#include "flight/region_walk.h"

#include "base/fatal_error.h"
#include "flight/checksum.h"

namespace datmend {

RegionWalk start_region_walk(const HeaderValues& header) {
  RegionWalk walk;
  walk.position = header.data_start;
  return walk;
}

bool next_region(RegionWalk& walk, const FileState& state, FlightRegion* region) {
  if (walk.next_entry >= state.flight_count) return false;
  const FlightDirEntry& entry = state.flight_dir[walk.next_entry];
  // A 16-bit length doubled adds at most 131070 to a 64-bit position; position 100 with 10 words
  // gives end 120.
  const uint64_t end = walk.position + 2 * uint64_t{entry.length_words};
  if (end >= state.file_size) input_error("Data ends unexpectedly");
  if (entry.length_words < MIN_FLIGHT_WORDS) {
    input_error("Flight %u data length too short", static_cast<unsigned>(entry.flight_number));
  }
  region->flight_number = entry.flight_number;
  region->start = static_cast<size_t>(walk.position);
  region->size = static_cast<size_t>(end - walk.position);
  ++walk.next_entry;
  walk.position = end;
  return true;
}

void check_flight_header(std::span<const uint8_t> file, const FlightRegion& region,
                         bool older_format) {
  const std::span<const uint8_t> covered = file.subspan(region.start, FLIGHT_HEADER_COVERED_BYTES);
  // The checksum byte at start + 14 lies before end, which next_region kept below file_size, so
  // the index stays inside the file.
  if (!verify_record_checksum(older_format, covered, file[header_checksum_offset(region)])) {
    input_error("Flight header checksum failed");
  }
}

RecordLayout check_record(std::span<const uint8_t> record, bool older_format) {
  RecordLayout layout;
  if (!read_record_layout(record, &layout)) input_error("Unexpected end of data record");
  // read_record_layout has placed checksum_offset before the region's end, so both the covered
  // bytes and the checksum byte lie inside `record`.
  if (!verify_record_checksum(older_format, record.first(layout.checksum_offset),
                              record[layout.checksum_offset])) {
    input_error("Data checksum failed");
  }
  return layout;
}

}  // namespace datmend
