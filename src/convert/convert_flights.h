// The conversion loop: walks the flight regions of a data file, reads each flight that "-f#"
// selects and hands its start, its rows and its end to every output; with more than one
// thread, workers convert the flights and this thread writes their files in order.
#ifndef DATMEND_CONVERT_CONVERT_FLIGHTS_H_
#define DATMEND_CONVERT_CONVERT_FLIGHTS_H_

#include "base/options.h"
#include "convert/outputs.h"
#include "header/file_state.h"

namespace datmend {

// Converts the flights of the loaded file, whose header has been read. Every region is
// checked, also those of flights that "-f#" skips. Every failure is fatal, raised after the
// files of the flights before it are complete, with the outputs left for
// finish_after_error.
void convert_flights(const FileState& state, const Options& options, Outputs& outputs);

}  // namespace datmend

#endif  // DATMEND_CONVERT_CONVERT_FLIGHTS_H_
