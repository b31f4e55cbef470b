// The flight log of a data file, written with "-l": "<name>-FLIGHTS.CSV" beside the input,
// its column-name line and one line per converted flight (log_line.h). The file is created
// when the conversion of its data file begins, and each flight's line is written out when
// that flight is complete, so a run that ends with an error leaves the lines of the flights
// completed before it and nothing of the failed one. A line that a write fails to put out
// whole is taken back: the log never ends in a part of a line.
//
// The steps of the conversion loop: begin_file; for every converted flight begin_flight,
// write_row for every data row, end_flight; end_file. Without "-l" begin_file opens nothing
// and every other step does nothing. The log hands its file operations to its lane
// (writer/op_lane.h): a thread that converts flights for it only prepares the log and sends
// their lines, while the thread that owns the file begins and ends it.
#ifndef DATMEND_LOG_LOG_OUTPUT_H_
#define DATMEND_LOG_LOG_OUTPUT_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "base/options.h"
#include "flight/flight_header.h"
#include "flight/flight_reader.h"
#include "header/file_state.h"
#include "log/flight_figures.h"
#include "writer/op_lane.h"

namespace datmend {

// The writer's slot for the flight log.
inline constexpr uint8_t LOG_FILE = 1;

struct LogOutput {
  OpLane* lane = nullptr;  // where the file operations go; set by the owner
  // With "-l" or "-p" (whose pages show the log's lines): each flight's figures are
  // gathered and its line formatted into `line`.
  bool gathering = false;
  bool writing = false;  // with "-l": the lines go to the log, from begin_file to end_file
  std::string path;
  // The data file being converted, set by begin_file.
  std::string input_name;  // the name and extension pieces of the input path
  std::string aircraft;    // the aircraft number of "$U"
  uint16_t model = 0;
  FigurePlan plan;   // follows the model and the "$C" feature flags, as the data rows do
  std::string line;  // reused for every line
  // The flight in progress.
  FlightHeader header;
  int64_t start = 0;
  FlightFigures figures;
};

// "logs/R260511.JPI" gives "logs/R260511-FLIGHTS.CSV": the input's drive, directory and
// name pieces, "-FLIGHTS" and ".CSV".
std::string flight_log_path(std::string_view input_path);

// With "-l" or "-p", sets up the log of the loaded file for the lines of its flights,
// without a file operation: what a thread that converts flights for the log needs.
void prepare_log(LogOutput& log, const FileState& state, const Options& options);

// With "-l", prepare_log, then creates (or replaces) the log of the loaded file and writes
// its column-name line. Fatal when the system refuses the path or the write.
void begin_file(LogOutput& log, const FileState& state, const Options& options);

// Starts the figures of a flight whose header has been checked (interval corrected) and
// whose start is `start` (seconds since 1970, UTC).
void begin_flight(LogOutput& log, const FlightHeader& header, int64_t start);

// Whether write_row has anything to do for `row`: not when the log is closed, nor for a row
// that repeats the previous one, which end_flight counts. Cheap enough for a row loop that
// gives take_row only these rows.
inline bool log_takes_row(const LogOutput& log, const FlightRow& row) {
  return !row.repeats_previous && log.gathering;
}

// A row for which log_takes_row is true.
inline void take_row(LogOutput& log, const FlightRow& row) {
  add_figures_record(log.figures, log.plan, row.time, *row.sample);
}

inline void write_row(LogOutput& log, const FlightRow& row) {
  if (log_takes_row(log, row)) take_row(log, row);
}

// The flight's last row was at `last_row_time` (before the start when it had none). Formats
// the flight's line into `line` and, with "-l", hands it on to be written out at once.
// Fatal when the write fails.
void end_flight(LogOutput& log, int64_t last_row_time);

// Closes the log. Fatal when the system reports a failed write only now.
void end_file(LogOutput& log);

// The run ends with an error: closes the log, which keeps the lines written before it.
// Reports nothing and never ends the run itself.
void finish_after_error(LogOutput& log);

}  // namespace datmend

#endif  // DATMEND_LOG_LOG_OUTPUT_H_
