/*
 * Builds an aircraft's history page as JSON set between fixed page pieces. append_facts writes one
 * object holding the aircraft, its files and its totals; append_flight writes each flight from its
 * summary, plus a relative link to its chart page when there is one. The helpers put a comma after
 * each member, so the last member of every object is written with comma=false or by hand.
 */
#include "history/history_page.h"

#include "pages/findings_json.h"
#include "pages/json_text.h"
#include "pages/page_assets.h"
#include "pages/summary_json.h"

namespace datmend {
namespace {

// The trailing comma is omitted only when comma is false, so the caller must pass false for the
// last member or close the object itself.
void append_text(std::string& out, std::string_view key, std::string_view text, bool comma = true) {
  append_json_key(out, key);
  append_json_string(out, text);
  if (comma) out += ',';
}

void append_number(std::string& out, std::string_view key, int64_t value, bool comma = true) {
  append_json_key(out, key);
  append_json_number(out, value);
  if (comma) out += ',';
}

void append_facts(std::string& out, const AircraftHistory& history, std::span<const size_t> order) {
  // The totals cover only the flights in `order`. The dates are the earliest and latest non-empty
  // local dates, and both stay empty when no flight has one.
  int64_t engine_seconds = 0;
  std::string first_date;
  std::string last_date;
  for (const size_t i : order) {
    const FlightSummary& flight = history.flights[i].summary;
    engine_seconds += flight.duration;
    if (flight.local_date.empty()) continue;
    if (first_date.empty() || flight.local_date < first_date) first_date = flight.local_date;
    if (flight.local_date > last_date) last_date = flight.local_date;
  }
  out += '{';
  append_text(out, "aircraft", history.aircraft);
  append_number(out, "model", history.model);
  append_json_key(out, "files");
  out += '[';
  for (const HistoryFile& file : history.files) {
    // The first file is recognised by its address, so a comma goes before every file but the
    // first.
    if (&file != history.files.data()) out += ',';
    out += '{';
    append_text(out, "file", file.name);
    append_number(out, "flights", file.flights);
    append_text(out, "first_date", file.first_date);
    append_text(out, "last_date", file.last_date);
    // The boolean is written by hand because the helpers write only strings and numbers; this also
    // closes the file's object.
    out += file.failed ? "\"failed\":true}" : "\"failed\":false}";
  }
  out += "],";
  append_number(out, "flights", static_cast<int64_t>(order.size()));
  append_number(out, "engine_s", engine_seconds);
  append_text(out, "first_date", first_date);
  append_text(out, "last_date", last_date);
  append_json_key(out, "limits");
  // A default-constructed HealthLimits is written, the same for every aircraft.
  append_limits_json(out, HealthLimits{});
  out += '}';
}

void append_flight(std::string& out, const AircraftHistory& history, const HistoryFlight& flight) {
  out += '{';
  append_summary_members(out, flight.summary);
  append_listing_members(out, flight.summary);
  // The link is taken from the aircraft's output_directory, where the page itself is written. With
  // no page_path, or with no relative path to it, the "page" member is left out together with the
  // comma before it.
  if (!flight.page_path.empty()) {
    const std::string link = relative_link(history.output_directory, flight.page_path);
    if (!link.empty()) {
      out += ',';
      append_text(out, "page", link, false);
    }
  }
  out += '}';
}

}  // namespace

void format_history_page(std::string& out, const AircraftHistory& history,
                         std::span<const size_t> order) {
  out += HISTORY_PAGE_HEAD;
  append_facts(out, history, order);
  out += HISTORY_PAGE_MIDDLE;
  out += '[';
  // A comma goes before each flight but the first.
  for (size_t k = 0; k < order.size(); ++k) {
    if (k != 0) out += ',';
    append_flight(out, history, history.flights[order[k]]);
  }
  out += ']';
  out += HISTORY_PAGE_TAIL;
}

}  // namespace datmend
