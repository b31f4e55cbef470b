// The conversion of a data file's flights: walks their regions, converts each flight that
// "-f#" selects through the flight outputs and hands each completed flight's summary to the
// outputs of the whole file. A file with enough data is converted by worker threads while
// this thread writes every file, in the order of the flights; a small one by this thread
// alone, with no hand-over.
#ifndef DATMEND_CONVERT_CONVERT_FLIGHTS_H_
#define DATMEND_CONVERT_CONVERT_FLIGHTS_H_

#include <vector>

#include "base/options.h"
#include "base/run_settings.h"
#include "convert/file_outputs.h"
#include "convert/flight_outputs.h"
#include "convert/flight_workers.h"
#include "header/file_state.h"
#include "summary/file_facts.h"
#include "summary/flight_summary.h"
#include "writer/file_writer.h"
#include "writer/job_slots.h"
#include "writer/op_sink.h"

namespace datmend {

// Everything the conversion keeps from data file to data file. The workers come last, so
// that they stop before anything they use goes.
struct Conversion {
  RunSettings settings;
  // The threads that convert flights; 1: this thread converts every flight; 0 until the
  // first file that is worth workers: the CPUs this process may use, at most 4.
  unsigned threads = 0;
  // A file with less flight data than this is converted on this thread alone: handing its
  // flights to the workers would cost more than it saves.
  size_t small_file_bytes = size_t{1} << 20;
  FileFacts facts;                       // of the data file being converted
  FileWriter writer;                     // every file, written on this thread
  OpSink direct;                         // this thread's operations, carried out at once
  FlightOutputs flight;                  // the flights this thread converts
  FileOutputs file;                      // the outputs of the whole data file
  std::vector<FlightSummary> summaries;  // the file's flights, by position
  JobSlots jobs;
  WorkerPool workers;
};

// Converts the flights of the loaded file, whose header has been read. Every region is
// checked, also those of flights that "-f#" skips. Every failure is fatal, raised after the
// files of the flights before it are complete, with the outputs left for
// finish_after_error.
void convert_flights(Conversion& conversion, const FileState& state, const Options& options);

// The conversion of a data file ends with an error, at any point: the workers stop, every
// output finishes what it can keep (a flight in progress keeps the rows written before the
// error) and every file is closed. Reports nothing. The conversion can go on with the next
// data file.
void finish_after_error(Conversion& conversion) noexcept;

// The run's last data file is done: the outputs that cover the whole run (the histories)
// are written. Fatal when one cannot be.
void end_run(Conversion& conversion);

}  // namespace datmend

#endif  // DATMEND_CONVERT_CONVERT_FLIGHTS_H_
