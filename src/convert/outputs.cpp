#include "convert/outputs.h"

#include "log/log_line.h"
#include "pages/log_row_json.h"

namespace datmend {
namespace {

// The rows that the log takes, apart from the common path, so that path keeps no frame of
// its own.
__attribute__((noinline)) void write_logged_row(Outputs& outputs, const FlightRow& row) {
  take_row(outputs.log, row);
  write_data_row(outputs.csv, row.time, *row.sample);
  write_page_row(outputs.pages, row.time, *row.sample, row.repeats_previous);
}

}  // namespace

void begin_file(Outputs& outputs, const FileState& state, const Options& options) {
  begin_file(outputs.csv, state, options);
  begin_file(outputs.log, state, options);
  begin_file(outputs.pages, state, options);
}

void begin_flight(Outputs& outputs, const FileState& state, const FlightReader& flight) {
  begin_flight(outputs.csv, state, flight.header);
  begin_flight(outputs.log, flight.header, flight.start_time);
  begin_flight(outputs.pages, flight.header, flight.start_time);
}

void write_row(Outputs& outputs, const FlightRow& row) {
  if (log_takes_row(outputs.log, row)) return write_logged_row(outputs, row);
  write_data_row(outputs.csv, row.time, *row.sample);
  write_page_row(outputs.pages, row.time, *row.sample, row.repeats_previous);
}

void end_flight(Outputs& outputs, const FlightReader& flight) {
  end_flight(outputs.csv, flight.start_time, last_row_time(flight));
  // The log's line follows the complete CSV file.
  end_flight(outputs.log, last_row_time(flight));
  // The page shows the flight's line of the log, which "-p" has formatted.
  if (outputs.pages.in_flight) {
    PageFlightSummary& summary = outputs.pages.summary;
    read_log_row(LOG_COLUMN_NAMES, outputs.log.line, &summary);
    end_flight(outputs.pages, summary);
  }
}

// The CSV files are complete at the end of their flights; outputs that cover the whole
// data file finish here.
void end_file(Outputs& outputs) {
  end_file(outputs.log);
  end_file(outputs.pages);
}

void finish_after_error(Outputs& outputs) {
  finish_after_error(outputs.csv);
  finish_after_error(outputs.log);
  finish_after_error(outputs.pages);
}

}  // namespace datmend
