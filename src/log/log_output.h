// The flight log of a data file, written with "-l": "<name>-FLIGHTS.CSV" beside the data
// file, its column-name line and one line per converted flight (log_line.h). The file is
// created when the conversion of its data file begins, and each flight's line is written
// out when that flight's files are complete, so a run that ends with an error leaves the
// lines of the flights completed before it and nothing of the failed one. The log is an
// output of the whole data file: the thread that writes the files keeps it. A line that a
// write fails to put out whole is taken back: the log never ends in a part of a line.
#ifndef DATMEND_LOG_LOG_OUTPUT_H_
#define DATMEND_LOG_LOG_OUTPUT_H_

#include <string>

#include "base/options.h"
#include "base/run_settings.h"
#include "summary/file_facts.h"
#include "summary/flight_summary.h"
#include "writer/op_sink.h"

namespace datmend {

struct LogOutput {
  const RunSettings* settings = nullptr;
  OpSink* sink = nullptr;
  bool active = false;  // "-l", from begin_file to end_file
  std::string line;     // reused for every line
};

// With "-l", creates (or replaces) the log of the data file and writes its column-name
// line. Fatal when the system refuses the path or the write.
void begin_file(LogOutput& log, const FileFacts& facts, const Options& options,
                const RunSettings& settings, OpSink& sink);

// Writes the line of a flight whose files are complete. Fatal when the write fails.
void add_flight(LogOutput& log, const FlightSummary& summary);

// Closes the log. Fatal when the system reports a failed write only now.
void end_file(LogOutput& log);

// The run ends with an error: closes the log, which keeps the lines written before it.
// Reports nothing.
void finish_after_error(LogOutput& log);

}  // namespace datmend

#endif  // DATMEND_LOG_LOG_OUTPUT_H_
