// The argument walk and the per-path sequence of a run, and its end.
#ifndef DATMEND_DRIVER_RUN_H_
#define DATMEND_DRIVER_RUN_H_

#include "base/options.h"
#include "convert/convert_flights.h"
#include "header/file_state.h"

namespace datmend {

// Everything one run keeps from argument to argument.
struct RunState {
  Options options;
  FileState file;
  Conversion conversion;
  int files = 0;         // data files begun
  int failed_files = 0;  // of them, those that "-k" went on after
};

// Takes the arguments after argv[0] strictly from left to right: a switch changes
// run.options for the later arguments; any other argument is a pattern whose paths are
// each reset, printed ("%s\n"), loaded, read and then converted or, with "-r", rewritten.
// With "-o", a folder that does not exist ends the run after the path is printed, before
// the file is loaded ("Unable to find folder %s").
// Prints the usage text for no argument, "-?" or "--help", the version for "--version".
// With "-k", an error of a data file's input is reported and the run goes on with the next
// path; at the end "%d of %d files failed\n" counts them and the status is 1. Returns the
// exit status; every other error propagates as FatalError, with the outputs finished before
// it left in place.
int run_command_line(RunState& run, int argc, const char* const* argv);

// The whole run as main makes it: run_command_line, and for any error that ends it, whatever
// it is, its message on standard output, the outputs in progress finished so that what was
// written before the error stays, and status 1. Never lets an exception out.
int run_to_end(RunState& run, int argc, const char* const* argv) noexcept;

}  // namespace datmend

#endif  // DATMEND_DRIVER_RUN_H_
