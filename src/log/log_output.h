// The flight log of a data file, written with "-l": "<name>-FLIGHTS.CSV" beside the input,
// its column-name line and one line per converted flight (log_line.h). The file is created
// when the conversion of its data file begins, and each flight's line is written out when
// that flight is complete, so a run that ends with an error leaves the lines of the flights
// completed before it and nothing of the failed one.
//
// Calling order for a data file: open_flight_log; for every converted flight
// begin_log_flight, log_row for every data row, end_log_flight; close_flight_log.
#ifndef DATMEND_LOG_FLIGHT_LOG_H_
#define DATMEND_LOG_FLIGHT_LOG_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "flight/flight_header.h"
#include "flight/sample_record.h"
#include "header/file_state.h"
#include "log/flight_figures.h"
#include "platform/platform.h"

namespace datmend {

struct FlightLog {
  platform::File file;  // open from open_flight_log to close_flight_log
  std::string path;
  std::string input_name;  // the name and extension pieces of the input path
  std::string line;        // reused for every line
  // The flight in progress.
  FlightHeader header;
  int64_t start = 0;
  FigurePlan plan;
  FlightFigures figures;
};

// "logs/R260511.JPI" gives "logs/R260511-FLIGHTS.CSV": the input's drive, directory and
// name pieces, "-FLIGHTS" and ".CSV".
std::string flight_log_path(std::string_view input_path);

// Creates (or replaces) the log of the loaded file and writes its column-name line. Fatal
// when the system refuses the path or the write.
void open_flight_log(FlightLog& log, const FileState& state);

// Starts the figures of a flight whose header has been checked (interval corrected) and
// whose start is `start` (seconds since 1970, UTC).
void begin_log_flight(FlightLog& log, const FileState& state, const FlightHeader& header,
                      int64_t start);

// `repeats_previous`: the row shows the previous row's values unchanged.
inline void log_row(FlightLog& log, int64_t row_time, const SampleRecord& sample,
                    bool repeats_previous) {
  add_figures_row(log.figures, log.plan, row_time, sample, repeats_previous);
}

// Writes the flight's line to the file at once. Fatal when the write fails.
void end_log_flight(FlightLog& log, const FileState& state);

// Closes the log; never ends the run (also the last step of a run that ends with an error).
void close_flight_log(FlightLog& log);

}  // namespace datmend

#endif  // DATMEND_LOG_FLIGHT_LOG_H_
