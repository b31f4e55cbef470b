// Every output of the conversion, and the steps that the conversion loop takes on all of
// them at once. An output is a plain struct with plain functions for the steps it needs; a
// new output is one more field here and one more line in each step it takes part in.
#ifndef DATMEND_CONVERT_OUTPUTS_H_
#define DATMEND_CONVERT_OUTPUTS_H_

#include "base/options.h"
#include "csv/csv_output.h"
#include "flight/flight_reader.h"
#include "header/file_state.h"
#include "log/log_output.h"
#include "pages/page_output.h"

namespace datmend {

struct Outputs {
  CsvOutput csv;     // one CSV file per flight
  LogOutput log;     // "-l": one line per flight in the data file's flight log
  PageOutput pages;  // "-p": a chart page per flight and a page of the file's flights
};

// A data file's conversion begins, after its header is read.
void begin_file(Outputs& outputs, const FileState& state, const Options& options);

// A flight is opened and checked; its rows follow.
void begin_flight(Outputs& outputs, const FileState& state, const FlightReader& flight);

void write_row(Outputs& outputs, const FlightRow& row);

// The flight's last row has been given.
void end_flight(Outputs& outputs, const FlightReader& flight);

// The data file's last flight has ended.
void end_file(Outputs& outputs);

// The run ends with an error, at any point of the steps above: every output finishes what
// it can keep (a flight in progress keeps the rows written before the error). Reports
// nothing and never ends the run itself.
void finish_after_error(Outputs& outputs);

}  // namespace datmend

#endif  // DATMEND_CONVERT_OUTPUTS_H_
