// The page of a data file's flights, with "-p": "<name>-FLIGHTS.HTML" beside the data file.
// FLIGHTS_PAGE_HEAD, the file's facts as a JSON object, FLIGHTS_PAGE_MIDDLE, the array of
// its flights, FLIGHTS_PAGE_TAIL. It lists the flights completed in order, and is written
// under a temporary name and renamed into place when the data file's conversion ends, or,
// when an error ends the run, with the flights completed before it.
#ifndef DATMEND_PAGES_FLIGHTS_PAGE_H_
#define DATMEND_PAGES_FLIGHTS_PAGE_H_

#include <span>
#include <string>
#include <vector>

#include "base/options.h"
#include "base/run_settings.h"
#include "summary/file_facts.h"
#include "summary/flight_summary.h"
#include "writer/op_sink.h"

namespace datmend {

struct FlightsPage {
  const FileFacts* facts = nullptr;
  const RunSettings* settings = nullptr;
  OpSink* sink = nullptr;
  bool active = false;               // "-p", from begin_file to end_file
  std::vector<std::string> flights;  // each completed flight's object
};

void begin_file(FlightsPage& page, const FileFacts& facts, const Options& options,
                const RunSettings& settings, OpSink& sink);

// A flight whose files are complete.
void add_flight(FlightsPage& page, const FlightSummary& summary);

// Writes the page. Fatal when a write fails.
void end_file(FlightsPage& page);

// The run ends with an error: the page is written with the flights completed before it, as
// far as the system lets it. Reports nothing.
void finish_after_error(FlightsPage& page);

// Appends a flight's object: its summary's members, then "page", the file name of its chart
// page.
void append_flights_entry(std::string& out, const FlightSummary& summary, bool no_suffix);

// Appends the whole page.
void format_flights_page(std::string& out, const FileFacts& facts,
                         std::span<const std::string> flights);

}  // namespace datmend

#endif  // DATMEND_PAGES_FLIGHTS_PAGE_H_
