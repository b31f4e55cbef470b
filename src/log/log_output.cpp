#include "log/log_output.h"

#include <utility>

#include "base/path_pieces.h"
#include "log/log_line.h"

namespace datmend {
namespace {

constexpr uint16_t FAHRENHEIT_FLAG = 0x20;

void send(LogOutput& log, FileStep step, std::string_view text = {}) {
  FileOp op;
  op.step = step;
  op.file = LOG_FILE;
  op.text.assign(text);
  send_op(*log.lane, std::move(op));
}

}  // namespace

std::string flight_log_path(std::string_view input_path) {
  const PathPieces input = split_path(input_path);
  return join_path(input.drive, input.directory, input.name + "-FLIGHTS", ".CSV");
}

void prepare_log(LogOutput& log, const FileState& state, const Options& options) {
  log.gathering = options.flight_log || options.pages;
  log.writing = options.flight_log;
  if (!log.gathering) return;
  log.path = flight_log_path(state.input_path);
  const PathPieces input = split_path(state.input_path);
  log.input_name = input.name + input.extension;
  log.aircraft = state.aircraft_number;
  log.model = state.config.model;
  plan_figures(log.plan, state.config.model, state.config.feature_flags);
}

void begin_file(LogOutput& log, const FileState& state, const Options& options) {
  prepare_log(log, state, options);
  if (!log.writing) return;
  // Lines are written unbuffered: each is on disk as soon as it is complete, whole or not
  // at all.
  log.writing = false;
  send(log, FileStep::kCreate, log.path);
  log.writing = true;
  send(log, FileStep::kWriteWhole, LOG_COLUMN_NAMES);
}

void begin_flight(LogOutput& log, const FlightHeader& header, int64_t start) {
  if (!log.gathering) return;
  log.header = header;
  log.start = start;
  log.figures = FlightFigures{};
}

void end_flight(LogOutput& log, int64_t last_row_time) {
  if (!log.gathering) return;
  finish_figures(log.figures, last_row_time, log.header.interval);
  LoggedFlight flight;
  flight.file = log.input_name;
  flight.aircraft = log.aircraft;
  flight.model = log.model;
  flight.flight_number = log.header.flight_number;
  flight.start = log.start;
  flight.interval = log.header.interval;
  flight.fahrenheit = (log.header.unit_flags & FAHRENHEIT_FLAG) != 0;
  log.line.clear();
  append_log_line(log.line, flight, log.plan, log.figures);
  if (log.writing) send(log, FileStep::kWriteWhole, log.line);
}

void end_file(LogOutput& log) {
  log.gathering = false;
  if (!log.writing) return;
  log.writing = false;
  send(log, FileStep::kCloseChecked);
}

void finish_after_error(LogOutput& log) {
  log.gathering = false;
  if (!log.writing) return;
  log.writing = false;
  send(log, FileStep::kClose);
}

}  // namespace datmend
