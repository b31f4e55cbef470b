/*
 * Walks one flight's region as a sequence of rows. open_flight resets the reader and checks the
 * header; each read_row call then yields one row until no record is left. A record whose repeat
 * count is n gives n + 1 rows: first n repeats of the sample as it stands, then the row of its own
 * decoded values. All rows point at the reader's single sample, and each row's time is one
 * interval after the previous one.
 */
#include "flight/flight_reader.h"

#include <optional>

#include "base/fatal_error.h"
#include "flight/packed_time.h"
#include "flight/record_decoder.h"

namespace datmend {
namespace {

void give_row(FlightReader& reader, FlightRow* row, bool repeat) {
  row->time = reader.next_row_time;
  if (!local_time_of_day(reader.clock, row->time, &row->local)) {
    input_error("Flight %u row time cannot be converted to local time",
                static_cast<unsigned>(reader.header.flight_number));
  }
  // The pointer sees the next decode's changes, so a row's values must be used before the next
  // read_row.
  row->sample = &reader.sample;
  // The first row of a flight is never marked a repeat, even when its record's count is not zero.
  row->repeats_previous = repeat && reader.row_given;
  reader.row_given = true;
  reader.next_row_time += reader.header.interval;
}

// Checks and applies the record at next_record, whose repeat rows have been given.
void decode_record(FlightReader& reader) {
  const std::span<const uint8_t> record = reader.region.subspan(reader.next_record);
  const RecordLayout layout = check_record(record, reader.older_format);
  apply_record(reader.sample, record, layout, reader.model);
  finish_sample(reader.sample, reader.header.flags, reader.model);
  // The next record begins just past this one's checksum byte.
  reader.next_record += layout.checksum_offset + 1;
  reader.record_started = false;
}

}  // namespace

void open_flight(FlightReader& reader, const FileState& state, const FlightRegion& region) {
  const std::span<const uint8_t> file = state.bytes();
  reader = FlightReader{};
  reader.older_format = is_older_format(state);
  reader.model = state.config.model;
  reader.region = file.subspan(region.start, region.size);
  reset_sample(reader.sample, reader.model);

  check_flight_header(file, region, reader.older_format);
  FlightHeader& header = reader.header;
  header = read_flight_header(reader.region.first<FLIGHT_HEADER_COVERED_BYTES>());
  if (header.flight_number != region.flight_number) {
    input_error("Flight numbers don't match (%d header, %d data), invalid file",
                static_cast<int>(header.flight_number), static_cast<int>(region.flight_number));
  }
  // Every row's time of day comes from the start time: a flight without one gets no output.
  const std::optional<int64_t> start = packed_to_time(header.time, header.date);
  if (!start) {
    input_error("Flight %u start time cannot be converted to local time",
                static_cast<unsigned>(region.flight_number));
  }
  reader.start_time = *start;
  reader.next_row_time = *start;
  // An interval of 1 or 600 becomes 6; every row time after the first adds this value.
  if (header.interval < MIN_INTERVAL || header.interval > MAX_INTERVAL) {
    header.interval = DEFAULT_INTERVAL;
  }
}

bool read_row(FlightReader& reader, FlightRow* row) {
  if (!reader.record_started) {
    if (!record_at(reader.region, reader.next_record)) return false;
    reader.record_started = true;
    // Offset 2 of a record holds its repeat count.
    reader.pending_rows = reader.region[reader.next_record + 2];
  }
  // The repeat rows show the previous record's values.
  const bool repeat = reader.pending_rows != 0;
  if (repeat) {
    --reader.pending_rows;
  } else {
    decode_record(reader);
  }
  give_row(reader, row, repeat);
  return true;
}

}  // namespace datmend
