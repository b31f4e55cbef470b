#include "convert/outputs.h"

namespace datmend {

void begin_file(Outputs& outputs, const FileState& state, const Options& options) {
  begin_file(outputs.csv, state, options);
}

void begin_flight(Outputs& outputs, const FileState& state, const FlightReader& flight) {
  begin_flight(outputs.csv, state, flight.header);
}

void write_row(Outputs& outputs, const FlightRow& row) {
  write_data_row(outputs.csv, row.time, *row.sample);
}

void end_flight(Outputs& outputs, const FlightReader& flight) {
  end_flight(outputs.csv, flight.start_time, last_row_time(flight));
}

// The CSV files are complete at the end of their flights; outputs that cover the whole
// data file finish here.
void end_file(Outputs&) {}

void finish_after_error(Outputs& outputs) { finish_after_error(outputs.csv); }

}  // namespace datmend
