/*
 * Gathers each aircraft's flights over the data files of a run and writes its history files at the
 * end. begin_file finds or adds the aircraft entry, opens a new file entry in it and keeps the
 * aircraft's index in history.current. add_flight and file_failed act on that aircraft and its
 * last file only while current is set, and end_file clears it. A repeated flight is found through
 * the index map and overwrites its earlier copy in place. write_histories sorts each aircraft's
 * flights by start, formats the CSV and page text, and hands both to the sink.
 */
#include "history/history.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <numeric>
#include <utility>

#include "history/history_page.h"
#include "log/log_line.h"

namespace datmend {
namespace {

// Marks "no current data file"; it is the same value as History::current's default and end_file's
// reset.
constexpr size_t NONE = SIZE_MAX;

// Exact match on the number, searched in order; a new number is appended, so aircraft keep the
// order in which they first appear.
AircraftHistory& aircraft_of(History& history, const std::string& number) {
  for (AircraftHistory& entry : history.aircraft) {
    if (entry.aircraft == number) return entry;
  }
  history.aircraft.emplace_back();
  history.aircraft.back().aircraft = number;
  return history.aircraft.back();
}

// Separators as the program reads them: "/" and "\\" alike.
std::string with_slashes(std::string path) {
  // Example: "out\\logs\\" becomes "out/logs"; a lone "/" is kept, and an empty path becomes "."
  // so fs::absolute resolves it to the current folder.
  std::replace(path.begin(), path.end(), '\\', '/');
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path.empty() ? std::string(".") : path;
}

// The flights in the order of their starts, then of their numbers.
std::vector<size_t> in_start_order(const AircraftHistory& entry) {
  // Indices are sorted rather than the flights, so `flights` and the positions held in `index`
  // stay valid; stable_sort keeps insertion order for equal start and number.
  std::vector<size_t> order(entry.flights.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const FlightSummary& x = entry.flights[a].summary;
    const FlightSummary& y = entry.flights[b].summary;
    return x.start != y.start ? x.start < y.start : x.flight < y.flight;
  });
  return order;
}

}  // namespace

void begin_file(History& history, const FileFacts& facts, const Options& options) {
  // Cleared first, so a file converted without "-a" or with "-r" adds nothing to the aircraft of
  // the file before it.
  history.current = NONE;
  if (!options.history || options.rewrite) return;
  AircraftHistory& entry = aircraft_of(history, facts.aircraft);
  entry.model = facts.model;
  entry.output_directory = facts.output_directory;
  entry.files.emplace_back();
  entry.files.back().name = facts.input_name;
  // An index rather than a pointer, because a later aircraft_of call may grow the vector and move
  // its entries.
  history.current = static_cast<size_t>(&entry - history.aircraft.data());
  history.pages = options.pages;
}

void add_flight(History& history, const FileFacts& facts, const FlightSummary& summary) {
  if (history.current == NONE) return;
  AircraftHistory& entry = history.aircraft[history.current];
  HistoryFile& file = entry.files.back();
  ++file.flights;
  // Flights without a local date never become first or last; the explicit empty check is needed
  // because an empty first_date would compare below every date.
  if (!summary.local_date.empty()) {
    if (file.first_date.empty() || summary.local_date < file.first_date) {
      file.first_date = summary.local_date;
    }
    if (summary.local_date > file.last_date) file.last_date = summary.local_date;
  }
  HistoryFlight flight{summary, {}};
  if (history.pages) {
    flight.page_path =
        output_path(facts, flight_file_name(summary.flight, facts.no_suffix, ".HTML"));
  }
  const AircraftHistory::FlightKey key{summary.flight, summary.recorded_date, summary.recorded_time,
                                       summary.rows};
  // emplace inserts only a new key, mapping it to the position the flight is about to take. For a
  // known key it returns the old position, so the flight replaces its earlier copy there, while
  // file.flights above still counts the repeat.
  const auto [place, added] = entry.index.emplace(key, entry.flights.size());
  if (added) {
    entry.flights.push_back(std::move(flight));
  } else {
    entry.flights[place->second] = std::move(flight);  // the later download's
  }
}

void file_failed(History& history) {
  if (history.current == NONE) return;
  history.aircraft[history.current].files.back().failed = true;
}

std::string history_file_name(const std::string& aircraft, std::string_view extension) {
  // Example: "N12.3 AB" gives "N12_3_AB-HISTORY.CSV".
  std::string name = aircraft.empty() ? std::string("UNKNOWN") : aircraft;
  for (char& c : name) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_';
    if (!plain) c = '_';
  }
  name += "-HISTORY";
  name += extension;
  return name;
}

std::string relative_link(const std::string& from_directory, const std::string& target) {
  namespace fs = std::filesystem;
  std::error_code error;
  // Compared from the root: the link from "../" to "F1.HTML" passes through the name of the
  // current folder, which only the absolute paths hold.
  const fs::path from = fs::absolute(with_slashes(from_directory), error);
  if (error) return {};
  const fs::path to = fs::absolute(with_slashes(target), error);
  if (error) return {};
  // From "/a/out" to "/a/out/logs/F1.HTML" this gives "logs/F1.HTML"; when no relative path
  // exists, lexically_relative yields empty and so does the result.
  const fs::path link = to.lexically_normal().lexically_relative(from.lexically_normal());
  return link.empty() ? std::string() : link.generic_string();
}

void write_histories(History& history, const RunSettings& settings, OpSink& sink) {
  // Cleared so that an add_flight after the histories are written adds nothing.
  history.current = NONE;
  for (const AircraftHistory& entry : history.aircraft) {
    const std::vector<size_t> order = in_start_order(entry);
    std::string csv;
    append_log_names(csv);
    for (const size_t i : order) append_log_line(csv, entry.flights[i].summary);
    std::string page;
    // A build without the chart pages (DATMEND_PAGES 0) has no pieces to make a page of.
    if (DATMEND_PAGES) format_history_page(page, entry, order);
    // With discard_output the text is still formed in full, but nothing is sent.
    if (settings.discard_output) continue;
    send_whole_file(sink, HISTORY_FILE,
                    entry.output_directory + history_file_name(entry.aircraft, ".CSV"),
                    std::move(csv));
    if (DATMEND_PAGES) {
      send_whole_file(sink, HISTORY_FILE,
                      entry.output_directory + history_file_name(entry.aircraft, ".HTML"),
                      std::move(page));
    }
  }
}

}  // namespace datmend
