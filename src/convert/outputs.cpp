#include "convert/outputs.h"

#include "base/fatal_error.h"

namespace datmend {

void begin_file(Outputs& outputs, const FileState& state, const Options& options) {
  outputs.lane.writer = &outputs.files;
  outputs.files.completed_flights.clear();
  begin_file(outputs.flight, outputs.flight, outputs.lane, state, options);
  begin_file(outputs.flight.log, state, options);
}

// The CSV files are complete at the end of their flights; outputs that cover the whole
// data file finish here, after every flight's operations.
void end_file(Outputs& outputs) {
  end_file(outputs.flight.log);
  end_file(outputs.flight.pages, outputs.files.completed_flights);
}

void finish_after_error(Outputs& outputs) {
  stop_workers(outputs.workers);
  outputs.lane.writer = &outputs.files;
  finish_after_error(outputs.flight);
  // The page of the file's flights shows those completed before the error. A failure here
  // has nothing to add to the error that ends the run.
  try {
    finish_file_after_error(outputs.flight.pages, outputs.files.completed_flights);
  } catch (const FatalError&) {
  }
  finish_after_error(outputs.files);
}

}  // namespace datmend
