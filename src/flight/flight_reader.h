// Reading one flight: its checked header and start time, then its rows one at a time. The
// reader knows nothing of outputs; the conversion loop hands each row on.
//
//   FlightReader reader;
//   open_flight(reader, state, region);        // header checks, start time
//   FlightRow row;
//   while (read_row(reader, &row)) ...;        // every row, repeat rows included
//
// A data record's repeat count gives that many rows of the previous values before its own
// row; they are pending rows of the reader and come out before the record is checked, so
// a damaged record still leaves them with the outputs. Every failure is fatal.
#ifndef DATMEND_FLIGHT_FLIGHT_READER_H_
#define DATMEND_FLIGHT_FLIGHT_READER_H_

#include <cstddef>
#include <cstdint>
#include <span>

#include "flight/flight_header.h"
#include "flight/local_clock.h"
#include "flight/region_walk.h"
#include "flight/sample_record.h"
#include "header/file_state.h"

namespace datmend {

struct FlightReader {
  // Checked against the directory; an interval outside 2 to 512 replaced by 6.
  FlightHeader header;
  int64_t start_time = 0;  // seconds since 1970 of the packed start, in the local zone

  // Reading state.
  std::span<const uint8_t> region;
  bool older_format = false;
  uint16_t model = 0;
  SampleRecord sample;
  LocalClock clock;
  int64_t next_row_time = 0;
  size_t next_record = FIRST_RECORD;
  uint32_t pending_rows = 0;    // repeat rows of the record at next_record still to give
  bool record_started = false;  // the record at next_record has given its repeat rows
  bool row_given = false;       // a row of the flight has been given
};

struct FlightRow {
  int64_t time = 0;                      // seconds since 1970, UTC
  TimeOfDay local;                       // its local time of day and the zone's offset then
  const SampleRecord* sample = nullptr;  // the reader's; valid until the next read_row
  // The sample is the previous row's, unchanged (a repeat row after the flight's first row),
  // so an output may reuse what it made of that row.
  bool repeats_previous = false;
};

// Opens the flight of `region`, found by the region walk: checks the header's checksum
// ("Flight header checksum failed") and its flight number against the directory's ("Flight
// numbers don't match (%d header, %d data), invalid file"), converts the start time ("Flight
// %u start time cannot be converted to local time") and sets the start values.
void open_flight(FlightReader& reader, const FileState& state, const FlightRegion& region);

// The flight's next row; false after its last. Fatal on a damaged record, and when the
// system has no local time for the row ("Flight %u row time cannot be converted to local
// time").
bool read_row(FlightReader& reader, FlightRow* row);

// The time of the last row given, or start_time - interval when none was.
inline int64_t last_row_time(const FlightReader& reader) {
  return reader.next_row_time - reader.header.interval;
}

}  // namespace datmend

#endif  // DATMEND_FLIGHT_FLIGHT_READER_H_
