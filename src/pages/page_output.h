// The chart page of each flight, with "-p": "F%05d%s.HTML" beside its CSV file.
//
// A flight's page is opened under a temporary name when the flight begins; its rows are
// kept in a ChartData (bounded, thinned beyond MAX_EXACT_ROWS rows) and the page is
// completed and renamed into place when the flight ends. A flight that fails gets no page:
// its temporary file is removed and an older page of that name stays as it was.
//
// Calling order per data file: begin_file; per flight begin_flight, write_page_row for
// every row, end_flight; at any point of a flight that fails, finish_after_error. The page
// hands its file operations to its sink (writer/op_sink.h).
#ifndef DATMEND_PAGES_PAGE_OUTPUT_H_
#define DATMEND_PAGES_PAGE_OUTPUT_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/options.h"
#include "base/run_settings.h"
#include "flight/flight_reader.h"
#include "pages/chart_data.h"
#include "pages/flight_page.h"
#include "summary/file_facts.h"
#include "summary/flight_summary.h"
#include "writer/op_sink.h"

namespace datmend {

// A flight needs a page beyond this many changes of its zone's offset only in a made-up
// zone; later changes are left out.
inline constexpr size_t MAX_OFFSET_CHANGES = 1000;

struct PageOutput {
  // The data file, set by begin_file.
  const FileFacts* facts = nullptr;
  const RunSettings* settings = nullptr;
  OpSink* sink = nullptr;
  bool active = false;  // "-p" applies to the data file being converted
  std::string flights_page_name;
  // The flight in progress, from begin_flight to end_flight.
  bool in_flight = false;
  std::string page_name;
  int64_t start = 0;
  ChartData chart;
  std::optional<int32_t> offset;  // the local offset of the last row
  std::vector<OffsetChange> offset_changes;
  std::string text;  // the bytes of the page being formatted
};

void begin_file(PageOutput& page, const FileFacts& facts, const Options& options,
                const RunSettings& settings, OpSink& sink);

// Opens the flight's page under its temporary name. Fatal when the system refuses.
void begin_flight(PageOutput& page, const FlightReader& flight);

// A row's local offset differs from the previous row's.
void note_offset_change(PageOutput& page, const FlightRow& row);

inline void write_page_row(PageOutput& page, const FlightRow& row) {
  if (!page.in_flight) return;
  if (row.local.utc_offset != page.offset) note_offset_change(page, row);
  add_chart_row(page.chart, *row.sample, row.repeats_previous);
}

// Completes the flight's page and renames it into place. Fatal when a write fails.
void end_flight(PageOutput& page, const FlightSummary& summary, const FlightFindings& findings);

// The flight ends with an error: its temporary page is removed. Reports nothing.
void finish_after_error(PageOutput& page);

}  // namespace datmend

#endif  // DATMEND_PAGES_PAGE_OUTPUT_H_
