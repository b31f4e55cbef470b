#include "log/flight_log.h"

#include "driver/fatal_error.h"
#include "driver/path_pieces.h"
#include "log/log_line.h"

namespace datmend {
namespace {

constexpr uint16_t FAHRENHEIT_FLAG = 0x20;

// Lines are written unbuffered: each is on disk as soon as it is complete.
void write_line(FlightLog& log, std::string_view line) {
  int error = 0;
  if (!platform::write_bytes(log.file, line.data(), line.size(), &error)) {
    fatal_error("Error writing output file.\n%s", platform::error_text(error).c_str());
  }
}

}  // namespace

std::string flight_log_path(std::string_view input_path) {
  const PathPieces input = split_path(input_path);
  return join_path(input.drive, input.directory, input.name + "-FLIGHTS", ".CSV");
}

void open_flight_log(FlightLog& log, const FileState& state) {
  close_flight_log(log);
  log.path = flight_log_path(state.input_path);
  const PathPieces input = split_path(state.input_path);
  log.input_name = input.name + input.extension;
  int error = 0;
  log.file = platform::create_for_writing(log.path, &error);
  if (!log.file.is_open()) {
    fatal_error("Unable to open output file %s:\n%s", log.path.c_str(),
                platform::error_text(error).c_str());
  }
  write_line(log, LOG_COLUMN_NAMES);
}

void begin_log_flight(FlightLog& log, const FileState& state, const FlightHeader& header,
                      int64_t start) {
  log.header = header;
  log.start = start;
  plan_figures(log.plan, state.config.model, state.config.feature_flags);
  log.figures = FlightFigures{};
}

void end_log_flight(FlightLog& log, const FileState& state) {
  LoggedFlight flight;
  flight.file = log.input_name;
  flight.aircraft = state.aircraft_number;
  flight.model = state.config.model;
  flight.flight_number = log.header.flight_number;
  flight.start = log.start;
  flight.interval = log.header.interval;
  flight.fahrenheit = (log.header.unit_flags & FAHRENHEIT_FLAG) != 0;
  log.line.clear();
  append_log_line(log.line, flight, log.plan, log.figures);
  write_line(log, log.line);
}

void close_flight_log(FlightLog& log) { log.file.close(); }

}  // namespace datmend
