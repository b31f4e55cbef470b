#include "pages/page_output.h"

#include <cstdio>
#include <utility>

#include "base/output_directory.h"
#include "base/path_pieces.h"
#include "columns/column_names.h"
#include "pages/flights_page.h"
#include "pages/page_assets.h"

namespace datmend {
namespace {

constexpr uint32_t FUEL_FLOW_FLAG = 0x08000000;  // feature bit 27
constexpr uint16_t FAHRENHEIT_FLAG = 0x20;

void send(PageOutput& pages, FileStep step, uint8_t slot, std::string text = {}) {
  FileOp op;
  op.step = step;
  op.file = slot;
  op.text = std::move(text);
  send_op(*pages.lane, std::move(op));
}

// A page is written under its temporary name, "<path>.tmp", and renamed into place when
// complete.
void open_page(PageOutput& pages, uint8_t slot, const std::string& path) {
  FileOp op;
  op.step = FileStep::kCreateTemporary;
  op.file = slot;
  op.text = path + ".tmp";
  op.target = path;
  send_op(*pages.lane, std::move(op));
}

// Writes the page of the file's flights as one whole.
void write_file_page(PageOutput& pages) {
  open_page(pages, FLIGHTS_PAGE_FILE, pages.flights_page_path);
  send(pages, FileStep::kWrite, FLIGHTS_PAGE_FILE, std::move(pages.text));
  send(pages, FileStep::kCommit, FLIGHTS_PAGE_FILE);
}

void format_file_page(PageOutput& pages, std::span<const std::string> flights) {
  pages.text.clear();
  const FlightsPageFacts facts{pages.input_name, pages.aircraft, pages.model, pages.firmware};
  format_flights_page(pages.text, facts, flights);
}

}  // namespace

std::string flight_page_name(uint16_t flight_number, bool no_suffix) {
  char name[32];
  std::snprintf(name, sizeof name, "F%05u%s.HTML", static_cast<unsigned>(flight_number),
                no_suffix ? "" : "-MEND");
  return name;
}

std::string flights_page_path(std::string_view input_path, std::string_view output_folder) {
  return output_directory(input_path, output_folder) + split_path(input_path).name +
         "-FLIGHTS.HTML";
}

void begin_file(PageOutput& pages, const FileState& state, const Options& options) {
  pages.active = options.pages;
  pages.file_open = pages.active;
  if (!pages.active) return;
  const PathPieces input = split_path(state.input_path);
  pages.directory = output_directory(state.input_path, options.output_folder);
  pages.no_suffix = options.no_suffix;
  pages.flights_page_path = flights_page_path(state.input_path, options.output_folder);
  pages.flights_page_name = input.name + "-FLIGHTS.HTML";
  pages.input_name = input.name + input.extension;
  pages.aircraft = state.aircraft_number;
  pages.model = state.config.model;
  pages.firmware = state.config.firmware_version;
  plan_data_row(pages.plan, state.config.model, state.config.feature_flags);
  pages.columns = column_names(state.config.model, state.config.feature_flags);
  std::erase(pages.columns, "MARK");
  pages.columns.resize(pages.plan.count);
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
  pages.flight_entry.clear();
  if (pages.discard_output) return;
  open_page(pages, PAGE_FILE, pages.directory + pages.flight_page_name);
  send(pages, FileStep::kWrite, PAGE_FILE, std::string(FLIGHT_PAGE_HEAD));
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
    send(pages, FileStep::kWrite, PAGE_FILE, std::move(pages.text));
    send(pages, FileStep::kCommit, PAGE_FILE);
  }
  // Listed only once its page is in place: the writer keeps the entry at the flight's end.
  append_flights_entry(pages.flight_entry, summary.log_members, pages.flight_page_name);
}

void end_file(PageOutput& pages, std::span<const std::string> flights) {
  if (!pages.file_open) return;
  pages.file_open = false;
  format_file_page(pages, flights);
  if (pages.discard_output) return;
  write_file_page(pages);
}

void finish_after_error(PageOutput& pages) {
  if (!pages.in_flight) return;
  pages.in_flight = false;
  if (!pages.discard_output) send(pages, FileStep::kDiscard, PAGE_FILE);
}

void finish_file_after_error(PageOutput& pages, std::span<const std::string> flights) {
  if (!pages.file_open) return;
  pages.file_open = false;
  if (pages.discard_output) return;
  format_file_page(pages, flights);
  write_file_page(pages);
}

}  // namespace datmend
