// What one thread formats of a flight's outputs, and the steps that the conversion of a
// flight takes on all of them at once. An output is a plain struct with plain functions for
// the steps it needs; a new output is one more field here and one more line in each step it
// takes part in. The outputs hand their file operations to their lane.
#ifndef DATMEND_CONVERT_FLIGHT_OUTPUTS_H_
#define DATMEND_CONVERT_FLIGHT_OUTPUTS_H_

#include "base/options.h"
#include "csv/csv_output.h"
#include "flight/flight_reader.h"
#include "header/file_state.h"
#include "log/log_output.h"
#include "pages/page_output.h"
#include "writer/op_lane.h"

namespace datmend {

struct FlightOutputs {
  CsvOutput csv;     // one CSV file per flight
  LogOutput log;     // "-l": the flight's line in the data file's flight log
  PageOutput pages;  // "-p": the flight's chart page
};

// A data file's conversion begins, after its header is read: the outputs' operations go to
// `lane`, and they take what `settings` sets for tests and fuzzing (no files, a fixed date);
// `settings` may be `outputs` itself. No file operation: the files that cover the whole data
// file are begun by the thread that owns them (outputs.h).
void begin_file(FlightOutputs& outputs, const FlightOutputs& settings, OpLane& lane,
                const FileState& state, const Options& options);

// A flight is opened and checked; its rows follow.
void begin_flight(FlightOutputs& outputs, const FileState& state, const FlightReader& flight);

void write_row(FlightOutputs& outputs, const FlightRow& row);

// The flight's last row has been given.
void end_flight(FlightOutputs& outputs, const FlightReader& flight);

// The flight ends with an error, at any point of the steps above: every output hands on
// what it can keep (a flight in progress keeps the rows formatted before the error). Reports
// nothing and never ends the run itself.
void finish_after_error(FlightOutputs& outputs);

// Converts the flight of `region` through `outputs`: its file operations go to `lane`,
// then kFlightEnd with the flight's entry for the page of the file's flights; when reading
// or formatting fails, what the outputs keep, then kFail with the error (a direct lane
// throws it at once).
void convert_flight(const FileState& state, const FlightRegion& region, FlightOutputs& outputs,
                    OpLane& lane);

}  // namespace datmend

#endif  // DATMEND_CONVERT_FLIGHT_OUTPUTS_H_
