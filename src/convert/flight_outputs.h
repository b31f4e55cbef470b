// The outputs of one flight, as one converting thread formats them: its CSV file, its chart
// page and the figures of its summary. A thread keeps one FlightOutputs from flight to flight
// and hands their file operations to its sink.
#ifndef DATMEND_CONVERT_FLIGHT_OUTPUTS_H_
#define DATMEND_CONVERT_FLIGHT_OUTPUTS_H_

#include "base/options.h"
#include "base/run_settings.h"
#include "csv/csv_output.h"
#include "flight/region_walk.h"
#include "header/file_state.h"
#include "pages/page_output.h"
#include "summary/file_facts.h"
#include "summary/flight_figures.h"
#include "summary/flight_findings.h"
#include "summary/flight_summary.h"
#include "writer/op_sink.h"

namespace datmend {

struct FlightOutputs {
  CsvOutput csv;    // one CSV file per flight
  PageOutput page;  // "-p": the flight's chart page
  // The figures and findings of the flight's summary, gathered when some output shows them
  // ("-l", "-p", "-a").
  bool summarizing = false;
  FlightFigures figures;
  FlightFindings findings;
};

// A data file's conversion begins: the flights' outputs go where `facts` says, their file
// operations to `sink`.
void begin_file(FlightOutputs& outputs, const FileFacts& facts, const Options& options,
                const RunSettings& settings, OpSink& sink);

// Converts the flight of `region` through `outputs` and fills `summary` (when summarizing).
// Every failure is fatal (thrown), with the outputs left for finish_after_error.
void convert_flight(FlightOutputs& outputs, const FileState& state, const FlightRegion& region,
                    FlightSummary* summary);

// The flight ends with an error, at any point of convert_flight: the CSV file keeps the rows
// formatted before the error, the page is discarded. Best effort: reports nothing, throws
// nothing.
void finish_after_error(FlightOutputs& outputs) noexcept;

// The flight is dropped at any point of convert_flight without a file operation: the
// writer takes no more of them.
void abandon_flight(FlightOutputs& outputs) noexcept;

}  // namespace datmend

#endif  // DATMEND_CONVERT_FLIGHT_OUTPUTS_H_
