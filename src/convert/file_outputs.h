// The outputs that cover a whole data file: its flight log and the page of its flights. The
// thread that writes the files keeps them and hands each completed flight's summary to
// them, in the order of the flights.
#ifndef DATMEND_CONVERT_FILE_OUTPUTS_H_
#define DATMEND_CONVERT_FILE_OUTPUTS_H_

#include "base/options.h"
#include "base/run_settings.h"
#include "history/history.h"
#include "log/log_output.h"
#include "pages/flights_page.h"
#include "summary/file_facts.h"
#include "summary/flight_summary.h"
#include "writer/op_sink.h"

namespace datmend {

struct FileOutputs {
  const FileFacts* facts = nullptr;
  LogOutput log;             // "-l"
  FlightsPage flights_page;  // "-p"
  History history;           // "-a": kept from file to file, written at the end of the run
};

// Creates the files that cover the data file. Fatal when the system refuses.
void begin_file(FileOutputs& outputs, const FileFacts& facts, const Options& options,
                const RunSettings& settings, OpSink& sink);

// A flight whose files are complete.
void add_flight(FileOutputs& outputs, const FlightSummary& summary);

// The data file's last flight has ended.
void end_file(FileOutputs& outputs);

// The data file's conversion ends with an error: the log keeps its lines, the page of the
// file's flights shows those completed, the history notes the file as failed. Reports
// nothing.
void finish_after_error(FileOutputs& outputs) noexcept;

// The run's last data file is done: the histories are written. Fatal when one cannot be.
void end_run(FileOutputs& outputs, const RunSettings& settings, OpSink& sink);

}  // namespace datmend

#endif  // DATMEND_CONVERT_FILE_OUTPUTS_H_
