#include "legacy/legacy_rewrite.h"

#include <cstdio>
#include <span>

#include "base/fatal_error.h"
#include "base/output_directory.h"
#include "base/path_pieces.h"
#include "flight/checksum.h"
#include "flight/region_walk.h"
#include "legacy/config_patch.h"
#include "platform/platform.h"

namespace datmend {
namespace {

constexpr const char* LEGACY_EXTENSION = ".DAT";
constexpr const char* LEGACY_SUFFIX = "-MEND";

// Replaces the checksum byte at `at`, which follows the bytes it covers, by their XOR form.
void to_xor_form(std::span<uint8_t> file, size_t at, size_t covered) {
  file[at] = xor_bytes(file.subspan(at - covered, covered));
}

// Checks the records of one region and rewrites their checksums. Only the flag bytes are
// read: the values themselves do not matter for where each checksum byte lies.
void rewrite_records(std::span<uint8_t> file, const FlightRegion& flight, bool older_format) {
  const std::span<const uint8_t> region = file.subspan(flight.start, flight.size);
  for (size_t pos = FIRST_RECORD; record_at(region, pos);) {
    const RecordLayout layout = check_record(region.subspan(pos), older_format);
    to_xor_form(file, flight.start + pos + layout.checksum_offset, layout.checksum_offset);
    pos += layout.checksum_offset + 1;
  }
}

}  // namespace

void rewrite_checksums(FileState& state) {
  const std::span<uint8_t> file = state.bytes();
  const bool older_format = is_older_format(state);
  RegionWalk walk = start_region_walk(state);
  FlightRegion region;
  while (next_region(walk, state, &region)) {
    check_flight_header(file, region, older_format);
    // A flight of exactly seven words has its header checksum byte just past its region:
    // the first byte of the next flight, or of whatever follows the last one. It is
    // checked but never replaced, so the next flight's header stays as it was.
    if (header_checksum_inside(region)) {
      to_xor_form(file, header_checksum_offset(region), FLIGHT_HEADER_COVERED_BYTES);
    }
    rewrite_records(file, region, older_format);
  }
}

void rewrite_legacy_file(FileState& state, const Options& options) {
  if (is_older_format(state)) {
    std::fputs("This data file is the older version and doesn't need to be changed\n", stdout);
    return;
  }
  // Every flight is checked before anything is written, so a damaged file leaves no copy.
  rewrite_checksums(state);
  lower_config_versions(state);
  write_legacy_copy(state, options.output_folder, LEGACY_EXTENSION, LEGACY_SUFFIX);
}

void write_legacy_copy(const FileState& state, std::string_view output_folder,
                       const char* extension, const char* suffix) {
  std::string name = split_path(state.input_path).name;
  name += suffix;
  // The path is formed whole and never cut to a length limit: a shortened name could
  // replace some other file. A name that the system refuses fails to open.
  const std::string path =
      output_directory(state.input_path, output_folder) + join_path({}, {}, name, extension);
  write_whole_file(path, state.buffer.get(), state.file_size);
}

void write_whole_file(const std::string& path, const uint8_t* bytes, size_t count) {
  platform::File file;
  if (const int error = platform::create_for_writing(path, &file); error != 0) {
    fatal_error("Unable to open output file %s\n%s", path.c_str(),
                platform::error_text(error).c_str());
  }
  if (const int error = platform::write_bytes(file, bytes, count); error != 0) {
    fatal_error("Error writing file %s\n%s", path.c_str(), platform::error_text(error).c_str());
  }
  // Some systems report a failed write only when the file is closed; such a copy is not
  // complete and must not pass for one.
  if (const int error = file.close(); error != 0) {
    fatal_error("Error writing file %s\n%s", path.c_str(), platform::error_text(error).c_str());
  }
}

}  // namespace datmend
