/*
 * Collects a data file's flights into one listing page. begin_file resets the state and arms it
 * when pages were asked for. add_flight formats each completed flight's object at once and keeps
 * only its text. end_file or finish_after_error then formats the whole page and hands it to the
 * sink as one file. Both clear active before writing, so the page is written at most once per
 * begin_file.
 */
#include "pages/flights_page.h"

#include <utility>

#include "pages/findings_json.h"
#include "pages/json_text.h"
#include "pages/page_assets.h"
#include "pages/summary_json.h"

namespace datmend {
namespace {

// The page is formatted even when output is discarded. Its path is the data file's sibling name
// with "-FLIGHTS" and ".HTML".
void write_page(FlightsPage& page) {
  std::string text;
  format_flights_page(text, *page.facts, page.flights);
  if (page.settings->discard_output) return;
  const std::string path =
      output_path(*page.facts, data_file_sibling_name(*page.facts, "-FLIGHTS", ".HTML"));
  send_whole_file(*page.sink, FLIGHTS_PAGE_FILE, path, std::move(text));
}

}  // namespace

void begin_file(FlightsPage& page, const FileFacts& facts, const Options& options,
                const RunSettings& settings, OpSink& sink) {
  page.facts = &facts;
  page.settings = &settings;
  page.sink = &sink;
  page.active = options.pages;
  // Drops the previous file's flights.
  page.flights.clear();
}

void add_flight(FlightsPage& page, const FlightSummary& summary) {
  if (!page.active) return;
  // The entry is formatted in place in the new element, so only text is kept and no summary
  // pointer outlives the call.
  page.flights.emplace_back();
  append_flights_entry(page.flights.back(), summary, page.facts->no_suffix);
}

void end_file(FlightsPage& page) {
  if (!page.active) return;
  // Cleared before writing, so a write that throws is not tried again by finish_after_error.
  page.active = false;
  write_page(page);
}

void finish_after_error(FlightsPage& page) {
  if (!page.active) return;
  page.active = false;
  // A failure here has nothing to add to the error that ends the run.
  try {
    write_page(page);
  } catch (...) {
  }
}

void append_flights_entry(std::string& out, const FlightSummary& summary, bool no_suffix) {
  out += '{';
  append_summary_members(out, summary);
  append_listing_members(out, summary);
  out += ',';
  append_json_key(out, "page");
  // The link uses the same file name as the flight's chart page.
  append_json_string(out, flight_file_name(summary.flight, no_suffix, ".HTML"));
  out += '}';
}

void format_flights_page(std::string& out, const FileFacts& facts,
                         std::span<const std::string> flights) {
  out += FLIGHTS_PAGE_HEAD;
  out += "{\"file\":";
  append_json_string(out, facts.input_name);
  out += ",\"aircraft\":";
  append_json_string(out, facts.aircraft);
  out += ",\"model\":";
  append_json_number(out, facts.model);
  out += ",\"firmware\":";
  append_json_number(out, facts.firmware);
  out += ",\"flights\":";
  // "flights" is only the count; the array itself follows FLIGHTS_PAGE_MIDDLE.
  append_json_number(out, static_cast<int64_t>(flights.size()));
  out += ",\"limits\":";
  append_limits_json(out, facts.findings_plan.limits);
  out += '}';
  out += FLIGHTS_PAGE_MIDDLE;
  out += '[';
  for (const std::string& flight : flights) {
    if (&flight != flights.data()) out += ',';
    out += flight;
  }
  out += ']';
  out += FLIGHTS_PAGE_TAIL;
}

}  // namespace datmend
