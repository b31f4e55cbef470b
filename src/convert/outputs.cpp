#include "convert/outputs.h"

namespace datmend {

void begin_file(Outputs& outputs, const FileState& state, const Options& options) {
  outputs.lane.writer = &outputs.files;
  begin_file(outputs.flight, outputs.flight, outputs.lane, state, options);
  begin_file(outputs.flight.log, state, options);
}

// The CSV files are complete at the end of their flights; outputs that cover the whole
// data file finish here, after every flight's operations.
void end_file(Outputs& outputs) { end_file(outputs.flight.log); }

void finish_after_error(Outputs& outputs) {
  stop_workers(outputs.workers);
  outputs.lane.writer = &outputs.files;
  finish_after_error(outputs.flight);
  finish_after_error(outputs.files);
}

}  // namespace datmend
