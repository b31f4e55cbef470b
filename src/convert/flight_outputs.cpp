#include "convert/flight_outputs.h"

#include <exception>
#include <utility>

#include "log/log_line.h"
#include "pages/log_row_json.h"

namespace datmend {
namespace {

// The rows that the log takes, apart from the common path, so that path keeps no frame of
// its own.
__attribute__((noinline)) void write_logged_row(FlightOutputs& outputs, const FlightRow& row) {
  take_row(outputs.log, row);
  write_data_row(outputs.csv, row.time, *row.sample);
  write_page_row(outputs.pages, row.time, *row.sample, row.repeats_previous);
}

}  // namespace

void begin_file(FlightOutputs& outputs, const FlightOutputs& settings, OpLane& lane,
                const FileState& state, const Options& options) {
  outputs.csv.stream.lane = &lane;
  outputs.csv.discard_output = settings.csv.discard_output;
  outputs.csv.fixed_now = settings.csv.fixed_now;
  begin_file(outputs.csv, state, options);
  outputs.log.lane = &lane;
  prepare_log(outputs.log, state, options);
  outputs.pages.lane = &lane;
  outputs.pages.discard_output = settings.pages.discard_output;
  begin_file(outputs.pages, state, options);
}

void begin_flight(FlightOutputs& outputs, const FileState& state, const FlightReader& flight) {
  begin_flight(outputs.csv, state, flight.header);
  begin_flight(outputs.log, flight.header, flight.start_time);
  // Creating the page may fail while the CSV file's first lines wait in its buffer.
  if (outputs.pages.active) stream_hold(outputs.csv.stream);
  begin_flight(outputs.pages, flight.header, flight.start_time);
}

void write_row(FlightOutputs& outputs, const FlightRow& row) {
  if (log_takes_row(outputs.log, row)) return write_logged_row(outputs, row);
  write_data_row(outputs.csv, row.time, *row.sample);
  write_page_row(outputs.pages, row.time, *row.sample, row.repeats_previous);
}

void end_flight(FlightOutputs& outputs, const FlightReader& flight) {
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

void finish_after_error(FlightOutputs& outputs) {
  finish_after_error(outputs.csv);
  finish_after_error(outputs.log);
  finish_after_error(outputs.pages);
}

void convert_flight(const FileState& state, const FlightRegion& region, FlightOutputs& outputs,
                    OpLane& lane) {
  FileOp last;
  try {
    FlightReader reader;
    open_flight(reader, state, region);
    begin_flight(outputs, state, reader);
    FlightRow row;
    while (read_row(reader, &row)) write_row(outputs, row);
    end_flight(outputs, reader);
    last.text = std::move(outputs.pages.flight_entry);
  } catch (const LaneClosed&) {
    throw;
  } catch (...) {
    // The writer raises the error when it reaches it, after everything formatted before.
    last.step = FileStep::kFail;
    last.error = std::current_exception();
    finish_after_error(outputs);
  }
  send_op(lane, std::move(last));
}

}  // namespace datmend
