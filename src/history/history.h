// "-a": each aircraft's history over the data files of a run. Every flight of the data files
// converted with "-a" joins the history of its aircraft number, each flight once: a flight
// that several downloads hold (the same flight number, recorded start date and time, and
// number of rows) is kept from the file converted last. At the end of the run each aircraft
// gets "<aircraft>-HISTORY.CSV" (the flight log's columns, one line per flight in the order of
// their starts) and "<aircraft>-HISTORY.HTML", beside the last data file of that aircraft,
// each written under a temporary name and renamed into place.
//
// Only a flight's summary is kept, never its rows: ten years of a fleet's flights take a few
// MiB.
#ifndef DATMEND_HISTORY_HISTORY_H_
#define DATMEND_HISTORY_HISTORY_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/options.h"
#include "base/run_settings.h"
#include "summary/file_facts.h"
#include "summary/flight_summary.h"
#include "writer/op_sink.h"

namespace datmend {

// A data file as the history shows it.
struct HistoryFile {
  std::string name;        // name and extension
  uint32_t flights = 0;    // its flights in the history's run, repeated ones included
  std::string first_date;  // local dates of its first and last flight
  std::string last_date;
  bool failed = false;  // its conversion ended with an error ("-k")
};

struct HistoryFlight {
  FlightSummary summary;
  std::string page_path;  // its chart page, written in this run; empty without one
};

struct AircraftHistory {
  std::string aircraft;
  uint16_t model = 0;
  std::string output_directory;  // where the last data file's outputs went
  std::vector<HistoryFile> files;
  std::vector<HistoryFlight> flights;
  // A flight as several downloads repeat it: number, recorded date and time, rows.
  using FlightKey = std::tuple<uint16_t, uint16_t, uint16_t, uint32_t>;
  std::map<FlightKey, size_t> index;  // into `flights`
};

struct History {
  std::vector<AircraftHistory> aircraft;  // in the order they first appear
  // The data file being converted: the index of its aircraft, or none (SIZE_MAX) without
  // "-a".
  size_t current = SIZE_MAX;
  bool pages = false;  // "-p" wrote the current file's flight pages
};

// A data file's conversion begins; with "-a" its flights will join its aircraft's history.
void begin_file(History& history, const FileFacts& facts, const Options& options);

// A flight of the current data file whose files are complete.
void add_flight(History& history, const FileFacts& facts, const FlightSummary& summary);

// The current data file's conversion ended with an error.
void file_failed(History& history);

// The current data file's conversion is over.
inline void end_file(History& history) { history.current = SIZE_MAX; }

// The name of an aircraft's files: its number with every character but A-Z, a-z, 0-9, "-"
// and "_" replaced by "_", "UNKNOWN" for none, then "-HISTORY" and `extension`.
std::string history_file_name(const std::string& aircraft, std::string_view extension);

// The link from a file in `from_directory` to the file at `target`, as a relative URL path
// ("../logs/F00012-MEND.HTML"), or empty when there is none.
std::string relative_link(const std::string& from_directory, const std::string& target);

// Writes every aircraft's two files through `sink`; a build without the chart pages writes
// the CSV file only. Fatal when a file cannot be written.
void write_histories(History& history, const RunSettings& settings, OpSink& sink);

}  // namespace datmend

#endif  // DATMEND_HISTORY_HISTORY_H_
