#include "convert/flight_outputs.h"

#include <exception>
#include <utility>

namespace datmend {
namespace {

// The rows that the log takes, apart from the common path, so that path keeps no frame of
// its own.
__attribute__((noinline)) void write_logged_row(FlightOutputs& outputs, const FlightRow& row) {
  take_row(outputs.log, row);
  write_data_row(outputs.csv, row.time, *row.sample);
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
}

void begin_flight(FlightOutputs& outputs, const FileState& state, const FlightReader& flight) {
  begin_flight(outputs.csv, state, flight.header);
  begin_flight(outputs.log, flight.header, flight.start_time);
}

void write_row(FlightOutputs& outputs, const FlightRow& row) {
  if (log_takes_row(outputs.log, row)) return write_logged_row(outputs, row);
  write_data_row(outputs.csv, row.time, *row.sample);
}

void end_flight(FlightOutputs& outputs, const FlightReader& flight) {
  end_flight(outputs.csv, flight.start_time, last_row_time(flight));
  // The log's line follows the complete CSV file.
  end_flight(outputs.log, last_row_time(flight));
}

void finish_after_error(FlightOutputs& outputs) {
  finish_after_error(outputs.csv);
  finish_after_error(outputs.log);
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
