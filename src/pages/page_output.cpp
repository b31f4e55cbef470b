#include "pages/page_output.h"

#include <cstdio>
#include <utility>

#include "base/fatal_error.h"
#include "base/path_pieces.h"
#include "columns/column_names.h"
#include "pages/flights_page.h"
#include "pages/page_assets.h"

namespace datmend {
namespace {

constexpr uint32_t FUEL_FLOW_FLAG = 0x08000000;  // feature bit 27
constexpr uint16_t FAHRENHEIT_FLAG = 0x20;

void fail_to_open(const PageFile& page, int error) {
  fatal_error("Unable to open output file %s:\n%s", page.path.c_str(),
              platform::error_text(error).c_str());
}

void fail_to_write(int error) {
  fatal_error("Error writing output file.\n%s", platform::error_text(error).c_str());
}

// Writes a whole page under its temporary name and renames it into place.
int write_whole_page(const std::string& path, std::string_view bytes, PageFile& page,
                     bool* opened) {
  *opened = false;
  if (const int error = open_page_file(page, path); error != 0) return error;
  *opened = true;
  if (const int error = append_page_file(page, bytes); error != 0) {
    discard_page_file(page);
    return error;
  }
  return commit_page_file(page);
}

void format_file_page(PageOutput& pages) {
  pages.text.clear();
  const FlightsPageFacts facts{pages.input_name, pages.aircraft, pages.model, pages.firmware};
  format_flights_page(pages.text, facts, pages.flights);
}

}  // namespace

std::string flight_page_name(uint16_t flight_number, bool no_suffix) {
  char name[32];
  std::snprintf(name, sizeof name, "F%05u%s.HTML", static_cast<unsigned>(flight_number),
                no_suffix ? "" : "-MEND");
  return name;
}

std::string flights_page_path(std::string_view input_path) {
  const PathPieces input = split_path(input_path);
  return join_path(input.drive, input.directory, input.name + "-FLIGHTS", ".HTML");
}

void begin_file(PageOutput& pages, const FileState& state, const Options& options) {
  pages.active = options.pages;
  pages.file_open = pages.active;
  if (!pages.active) return;
  const PathPieces input = split_path(state.input_path);
  pages.directory = join_path(input.drive, input.directory, "", "");
  pages.no_suffix = options.no_suffix;
  pages.flights_page_path = flights_page_path(state.input_path);
  pages.flights_page_name = input.name + "-FLIGHTS.HTML";
  pages.input_name = input.name + input.extension;
  pages.aircraft = state.aircraft_number;
  pages.model = state.config.model;
  pages.firmware = state.config.firmware_version;
  plan_data_row(pages.plan, state.config.model, state.config.feature_flags);
  pages.columns = column_names(state.config.model, state.config.feature_flags);
  std::erase(pages.columns, "MARK");
  pages.columns.resize(pages.plan.count);
  pages.flights.clear();
}

void begin_flight(PageOutput& pages, const FlightHeader& header, int64_t start_time) {
  if (!pages.active) return;
  pages.in_flight = true;
  pages.header = header;
  pages.start = start_time;
  pages.first_row_time.reset();
  begin_chart(pages.chart, pages.plan);
  // The time zone may differ from the previous flight's (tests change it).
  reset_local_clock(pages.clock);
  pages.offset = local_offset(pages.clock, start_time);
  pages.offset_changes.clear();
  pages.flight_page_name = flight_page_name(header.flight_number, pages.no_suffix);
  if (pages.discard_output) return;
  if (const int error = open_page_file(pages.flight_file, pages.directory + pages.flight_page_name);
      error != 0) {
    fail_to_open(pages.flight_file, error);
  }
  if (const int error = append_page_file(pages.flight_file, FLIGHT_PAGE_HEAD); error != 0) {
    fail_to_write(error);
  }
}

void note_offset_change(PageOutput& pages, int64_t row_time, std::optional<int32_t> offset) {
  pages.offset = offset;
  // A time the system cannot convert fails the CSV's row; nothing to note here.
  if (!offset || pages.offset_changes.size() == MAX_OFFSET_CHANGES) return;
  pages.offset_changes.push_back({row_time - pages.start, *offset});
}

void end_flight(PageOutput& pages, const PageFlightSummary& summary) {
  if (!pages.in_flight) return;
  FlightPageFacts facts;
  facts.flight_number = pages.header.flight_number;
  facts.aircraft = pages.aircraft;
  facts.model = pages.model;
  facts.firmware = pages.firmware;
  facts.oat_fahrenheit = (pages.header.unit_flags & FAHRENHEIT_FLAG) != 0;
  facts.fuel_flow = (pages.header.flags & FUEL_FLOW_FLAG) != 0;
  facts.interval = pages.header.interval;
  facts.date = summary.date;
  facts.start = summary.start;
  facts.utc_offset = summary.utc_offset;
  facts.duration = summary.duration;
  const std::string figures = "{" + summary.log_members + "}";
  facts.figures = figures;
  facts.columns = pages.columns;
  facts.offset_changes = pages.offset_changes;
  facts.flights_page = pages.flights_page_name;
  facts.first_row_seconds = pages.first_row_time ? *pages.first_row_time - pages.start : 0;
  pages.text.clear();
  append_flight_json(pages.text, facts, pages.chart);
  pages.text += FLIGHT_PAGE_TAIL;
  pages.in_flight = false;
  if (!pages.discard_output) {
    int error = append_page_file(pages.flight_file, pages.text);
    if (error != 0) {
      discard_page_file(pages.flight_file);
    } else {
      error = commit_page_file(pages.flight_file);
    }
    if (error != 0) fail_to_write(error);
  }
  // Listed only once its page is in place.
  pages.flights.emplace_back();
  append_flights_entry(pages.flights.back(), summary.log_members, pages.flight_page_name);
}

void end_file(PageOutput& pages) {
  if (!pages.file_open) return;
  pages.file_open = false;
  format_file_page(pages);
  if (pages.discard_output) return;
  PageFile page;
  bool opened = false;
  if (const int error = write_whole_page(pages.flights_page_path, pages.text, page, &opened);
      error != 0) {
    if (!opened) fail_to_open(page, error);
    fail_to_write(error);
  }
}

void finish_after_error(PageOutput& pages) {
  if (pages.in_flight) {
    discard_page_file(pages.flight_file);
    pages.in_flight = false;
  }
  if (!pages.file_open) return;
  pages.file_open = false;
  if (pages.discard_output) return;
  format_file_page(pages);
  PageFile page;
  bool opened = false;
  write_whole_page(pages.flights_page_path, pages.text, page, &opened);
}

}  // namespace datmend
