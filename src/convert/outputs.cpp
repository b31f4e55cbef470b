#include "convert/outputs.h"

namespace datmend {

// The CSV files are complete at the end of their flights; outputs that cover the whole
// data file finish here.
void end_file(Outputs&) {}

void finish_after_error(Outputs& outputs) {
  stop_workers(outputs.workers);
  outputs.lane.writer = &outputs.files;
  finish_after_error(outputs.flight);
  finish_after_error(outputs.files);
}

}  // namespace datmend
