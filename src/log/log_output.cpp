#include "log/log_output.h"

#include "base/fatal_error.h"
#include "base/path_pieces.h"
#include "log/log_line.h"

namespace datmend {
namespace {

constexpr uint16_t FAHRENHEIT_FLAG = 0x20;

// Lines are written unbuffered: each is on disk as soon as it is complete.
void write_line(LogOutput& log, std::string_view line) {
  if (const int error = platform::write_bytes(log.file, line.data(), line.size()); error != 0) {
    fatal_error("Error writing output file.\n%s", platform::error_text(error).c_str());
  }
}

}  // namespace

std::string flight_log_path(std::string_view input_path) {
  const PathPieces input = split_path(input_path);
  return join_path(input.drive, input.directory, input.name + "-FLIGHTS", ".CSV");
}

void begin_file(LogOutput& log, const FileState& state, const Options& options) {
  finish_after_error(log);
  log.gathering = options.flight_log || options.pages;
  if (!log.gathering) return;
  log.path = flight_log_path(state.input_path);
  const PathPieces input = split_path(state.input_path);
  log.input_name = input.name + input.extension;
  log.aircraft = state.aircraft_number;
  log.model = state.config.model;
  plan_figures(log.plan, state.config.model, state.config.feature_flags);
  if (!options.flight_log) return;
  platform::File file;
  if (const int error = platform::create_for_writing(log.path, &file); error != 0) {
    fatal_error("Unable to open output file %s:\n%s", log.path.c_str(),
                platform::error_text(error).c_str());
  }
  log.file = std::move(file);
  write_line(log, LOG_COLUMN_NAMES);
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
  if (log.file.is_open()) write_line(log, log.line);
}

void end_file(LogOutput& log) {
  log.gathering = false;
  if (!log.file.is_open()) return;
  if (const int error = log.file.close(); error != 0) {
    fatal_error("Error writing output file.\n%s", platform::error_text(error).c_str());
  }
}

void finish_after_error(LogOutput& log) {
  log.gathering = false;
  log.file.close();
}

}  // namespace datmend
