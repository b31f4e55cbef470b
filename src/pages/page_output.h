// The chart pages of "-p": a page per converted flight, "F%05d%s.HTML" beside its CSV file,
// and a page of the data file's flights, "<name>-FLIGHTS.HTML" beside the data file (both in
// the "-o" folder when one is given).
//
// A flight's page is opened under a temporary name when the flight begins; its rows are
// kept in a ChartData (bounded, thinned beyond MAX_EXACT_ROWS rows) and the page is
// completed and renamed into place when the flight ends. A flight that fails gets no page:
// its temporary file is removed and an older page of that name stays as it was. The page of
// the file's flights is written when the data file's conversion ends, or, when an error
// ends the run, with the flights completed before it.
//
// Calling order per data file: begin_file; per flight begin_flight, write_page_row for
// every row, end_flight; end_file. At any point of a run that fails, finish_after_error for
// the flight in progress, then finish_file_after_error. The pages hand their file operations
// to their lane (writer/op_lane.h): the flights may be converted on other threads than the
// one that ends the file, each with its own PageOutput.
#ifndef DATMEND_PAGES_PAGE_OUTPUT_H_
#define DATMEND_PAGES_PAGE_OUTPUT_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/options.h"
#include "columns/row_plan.h"
#include "flight/flight_header.h"
#include "flight/local_clock.h"
#include "flight/sample_record.h"
#include "header/file_state.h"
#include "pages/chart_data.h"
#include "pages/flight_page.h"
#include "writer/op_lane.h"

namespace datmend {

// A flight needs a page beyond this many changes of its zone's offset only in a made-up
// zone; later changes are left out.
inline constexpr size_t MAX_OFFSET_CHANGES = 1000;

// What the flight log says of a completed flight.
struct PageFlightSummary {
  std::string date;  // the start's local date, time and offset, as the log prints them
  std::string start;
  std::string utc_offset;
  int64_t duration = 0;
  std::string log_members;  // the flight's line of the log as JSON members
};

// The writer's slots for a flight's page and the page of the file's flights.
inline constexpr uint8_t PAGE_FILE = 2;
inline constexpr uint8_t FLIGHTS_PAGE_FILE = 3;

struct PageOutput {
  OpLane* lane = nullptr;       // where the file operations go; set by the owner
  bool active = false;          // "-p" applies to the data file being converted
  bool discard_output = false;  // formatting only, no file is touched (fuzzing)

  // The data file, from begin_file to end_file.
  bool file_open = false;
  std::string directory;  // where the pages go (output_directory.h)
  bool no_suffix = false;
  std::string flights_page_path;
  std::string flights_page_name;  // the same without the directory, for links
  std::string input_name;         // the data file's name and extension
  std::string aircraft;
  uint16_t model = 0;
  uint16_t firmware = 0;
  RowPlan plan;
  std::vector<std::string> columns;  // the data columns' names

  // The flight in progress, from begin_flight to end_flight.
  bool in_flight = false;
  std::string flight_page_name;
  FlightHeader header;
  int64_t start = 0;
  std::optional<int64_t> first_row_time;
  ChartData chart;
  LocalClock clock;
  std::optional<int32_t> offset;  // the local offset of the last row
  std::vector<OffsetChange> offset_changes;

  PageFlightSummary summary;  // the flight's line of the log, kept for reuse
  std::string text;           // the bytes of the page being formatted
  // The completed flight's entry for the page of the file's flights, set by end_flight.
  std::string flight_entry;
};

// The file name of a flight's page: "F00012-MEND.HTML", or "F00012.HTML" with "-s".
std::string flight_page_name(uint16_t flight_number, bool no_suffix);

// "logs/R260511.JPI" gives "logs/R260511-FLIGHTS.HTML", in the "-o" folder when one is given.
std::string flights_page_path(std::string_view input_path, std::string_view output_folder);

void begin_file(PageOutput& pages, const FileState& state, const Options& options);

// Opens the flight's page under its temporary name. Fatal when the system refuses.
void begin_flight(PageOutput& pages, const FlightHeader& header, int64_t start_time);

// A row's local offset differs from the previous row's.
void note_offset_change(PageOutput& pages, int64_t row_time, std::optional<int32_t> offset);

// `repeats_previous`: the sample is the previous row's, unchanged.
inline void write_page_row(PageOutput& pages, int64_t row_time, const SampleRecord& sample,
                           bool repeats_previous = false) {
  if (!pages.in_flight) return;
  if (!pages.first_row_time) pages.first_row_time = row_time;
  const std::optional<int32_t> offset = local_offset(pages.clock, row_time);
  if (offset != pages.offset) note_offset_change(pages, row_time, offset);
  add_chart_row(pages.chart, sample, repeats_previous);
}

// Completes the flight's page and renames it into place, and sets flight_entry. Fatal when
// a write fails.
void end_flight(PageOutput& pages, const PageFlightSummary& summary);

// Writes the page of the file's flights, whose entries are `flights` in order. Fatal when a
// write fails.
void end_file(PageOutput& pages, std::span<const std::string> flights);

// Removes the page of a flight in progress. Reports nothing; never ends the run.
void finish_after_error(PageOutput& pages);

// Writes the page of the file's flights with `flights`, those completed before the error.
// Fatal when a write fails (a temporary file is left for the writer to remove).
void finish_file_after_error(PageOutput& pages, std::span<const std::string> flights);

}  // namespace datmend

#endif  // DATMEND_PAGES_PAGE_OUTPUT_H_
