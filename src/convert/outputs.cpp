#include "convert/outputs.h"

namespace datmend {
namespace {

// The rows that the log takes, apart from the common path, so that path keeps no frame of
// its own.
__attribute__((noinline)) void write_logged_row(Outputs& outputs, const FlightRow& row) {
  take_row(outputs.log, row);
  write_data_row(outputs.csv, row.time, *row.sample);
}

}  // namespace

void begin_file(Outputs& outputs, const FileState& state, const Options& options) {
  begin_file(outputs.csv, state, options);
  begin_file(outputs.log, state, options);
}

void begin_flight(Outputs& outputs, const FileState& state, const FlightReader& flight) {
  begin_flight(outputs.csv, state, flight.header);
  begin_flight(outputs.log, flight.header, flight.start_time);
}

void write_row(Outputs& outputs, const FlightRow& row) {
  if (log_takes_row(outputs.log, row)) return write_logged_row(outputs, row);
  write_data_row(outputs.csv, row.time, *row.sample);
}

void end_flight(Outputs& outputs, const FlightReader& flight) {
  end_flight(outputs.csv, flight.start_time, last_row_time(flight));
  // The log's line follows the complete CSV file.
  end_flight(outputs.log, last_row_time(flight));
}

// The CSV files are complete at the end of their flights; outputs that cover the whole
// data file finish here.
void end_file(Outputs& outputs) { end_file(outputs.log); }

void finish_after_error(Outputs& outputs) {
  finish_after_error(outputs.csv);
  finish_after_error(outputs.log);
}

}  // namespace datmend
