// Every output of the conversion and the one writer that carries out their file operations.
// The outputs of a flight are formatted by the thread that converts it (flight_outputs.h);
// the thread that owns Outputs carries out every file operation, in the order of the
// flights, whether it converts them itself or workers do (flight_workers.h).
#ifndef DATMEND_CONVERT_OUTPUTS_H_
#define DATMEND_CONVERT_OUTPUTS_H_

#include "base/options.h"
#include "convert/flight_outputs.h"
#include "convert/flight_workers.h"
#include "header/file_state.h"
#include "writer/file_writer.h"
#include "writer/op_lane.h"

namespace datmend {

struct Outputs {
  // The flights converted on this thread, and the settings that every worker's outputs copy.
  FlightOutputs flight;
  FileWriter files;  // every file of the conversion
  OpLane lane;       // this thread's own flights, carried out at once
  // Threads that convert flights; with 1 this thread converts them all.
  unsigned threads = default_thread_count();
  FlightWorkers workers;
};

// A data file's conversion begins, after its header is read: this thread's flight outputs
// begin the file, and the files that cover the whole data file are created.
void begin_file(Outputs& outputs, const FileState& state, const Options& options);

// The data file's last flight has ended.
void end_file(Outputs& outputs);

// The run ends with an error, at any point of the conversion: the workers are stopped,
// every output finishes what it can keep (a flight in progress keeps the rows written
// before the error) and every file is closed. Reports nothing and never ends the run itself.
void finish_after_error(Outputs& outputs);

}  // namespace datmend

#endif  // DATMEND_CONVERT_OUTPUTS_H_
