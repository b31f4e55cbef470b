// The one per-file state of the run: the loaded file and the values of its "$" header
// records. The driver loads a file into it, the header reader fills it, and the flight
// reader, the outputs and the legacy rewrite read it.
#ifndef DATMEND_HEADER_FILE_STATE_H_
#define DATMEND_HEADER_FILE_STATE_H_

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "header/header_format.h"

namespace datmend {

// The values of the "$C" record, in their order in the record.
struct ConfigRecord {
  uint16_t model = 0;
  uint32_t feature_flags = 0;  // value 2 is the low half, value 3 the high half
  uint16_t config_word = 0;    // stored, not used
  uint16_t firmware_version = 0;
};

// One "$D" record: a flight and the length of its binary data in 16-bit words.
struct FlightDirEntry {
  uint16_t flight_number = 0;
  uint16_t length_words = 0;
};

// Where the firmware version of a "$C" record of the newer format stands, for the copy in
// the older format that "-r" writes. Offsets count from the first byte of the file.
struct VersionSite {
  uint32_t record_start = 0;    // the record's "$"
  uint32_t version_start = 0;   // three version characters
  uint32_t star = 0;            // the "*"; two checksum characters follow it
  std::string_view older_text;  // the three characters the older format carries there
};

// The values of the "$" header records of one file. Value-initialised as a whole, so that a
// new field cannot be forgotten when the next file starts.
struct HeaderValues {
  // a_values, f_values, t_values, l_value and config.config_word are stored and not used.
  std::array<uint16_t, 8> a_values{};
  ConfigRecord config;
  std::array<uint16_t, 5> f_values{};
  std::array<uint16_t, 6> t_values{};
  uint16_t l_value = 0;
  std::string aircraft_number;  // at most 15 characters
  std::array<FlightDirEntry, MAX_FLIGHTS> flight_dir{};
  uint32_t flight_count = 0;
  // The first byte of the flight data: two bytes after the carriage return of "$L". May
  // lie one byte beyond the end of the file.
  uint32_t data_start = 0;

  // The firmware version from which the file counts as new format, and the version text
  // that the older format carries (set at every "$C" from the model's rule).
  uint16_t legacy_threshold = 0;
  std::string legacy_version_text;
  // Every "$C" record whose version the older format lowers, in file order.
  std::vector<VersionSite> version_sites;
};

struct FileState : HeaderValues {
  // The loaded file. reset_file_state leaves these alone; each load replaces input_path
  // and file_size. The buffer only grows and is reused from file to file: bytes beyond
  // file_size are stale, and every reader bounds itself by file_size.
  std::string input_path;
  std::unique_ptr<uint8_t[]> buffer;
  uint32_t buffer_capacity = 0;
  uint32_t file_size = 0;

  std::span<const uint8_t> bytes() const { return {buffer.get(), file_size}; }
  std::span<uint8_t> bytes() { return {buffer.get(), file_size}; }
};

// Clears everything the header records of the previous file set; leaves the loaded-file
// fields alone.
inline void reset_file_state(FileState& state) { static_cast<HeaderValues&>(state) = {}; }

// True for a file of the older format: its firmware version lies below its model's
// threshold. Such a file carries XOR checksums and needs no legacy copy.
inline bool is_older_format(const HeaderValues& header) {
  return header.config.firmware_version < header.legacy_threshold;
}

}  // namespace datmend

#endif  // DATMEND_HEADER_FILE_STATE_H_
