/*
 * Streams each flight's chart page through the sink. begin_flight opens a temporary file and sends
 * the head. Each row adds to the chart and may note an offset change. end_flight formats the JSON
 * and the tail, sends them and commits, and finish_after_error discards the page. During
 * formatting, drain_text hands large text on in blocks. With discard_output set, the chart is
 * still built and formatted but no file operation is sent.
 */
#include "pages/page_output.h"

#include <utility>

#include "pages/page_assets.h"

namespace datmend {
namespace {

// Every operation targets FLIGHT_PAGE_FILE; the text defaults to empty for commit and discard.
void send(PageOutput& page, FileStep step, std::string text = {}) {
  FileOp op;
  op.step = step;
  op.file = FLIGHT_PAGE_FILE;
  op.text = std::move(text);
  send_op(*page.sink, std::move(op));
}

// Hands the text formatted so far on to be written, once there is a block's worth.
void drain_text(void* context, std::string& out) {
  PageOutput& page = *static_cast<PageOutput*>(context);
  // Text under BLOCK_BYTES stays in place. After the move, out is given a fresh empty string so
  // formatting can go on appending.
  if (out.size() < BLOCK_BYTES || page.settings->discard_output) return;
  send(page, FileStep::kWrite, std::move(out));
  out = std::string();
}

}  // namespace

void begin_file(PageOutput& page, const FileFacts& facts, const Options& options,
                const RunSettings& settings, OpSink& sink) {
  page.facts = &facts;
  page.settings = &settings;
  page.sink = &sink;
  page.active = options.pages;
  page.flights_page_name = data_file_sibling_name(facts, "-FLIGHTS", ".HTML");
}

void begin_flight(PageOutput& page, const FlightReader& flight) {
  if (!page.active) return;
  page.in_flight = true;
  page.start = flight.start_time;
  begin_chart(page.chart, page.facts->row_plan);
  // Reset so that the new flight's first row counts as its start and not as a change.
  page.offset.reset();
  page.offset_changes.clear();
  page.page_name = flight_file_name(flight.header.flight_number, page.facts->no_suffix, ".HTML");
  if (page.settings->discard_output) return;
  // Written under "<path>.tmp" and renamed when complete.
  open_temporary(*page.sink, FLIGHT_PAGE_FILE, output_path(*page.facts, page.page_name));
  send(page, FileStep::kWrite, std::string(FLIGHT_PAGE_HEAD));
}

void note_offset_change(PageOutput& page, const FlightRow& row) {
  // The first row's offset is the start's, to which the page's clock is set.
  const bool first = !page.offset;
  page.offset = row.local.utc_offset;
  // Once 1000 changes are kept, later ones are dropped, though the last offset is still tracked.
  // The time is seconds from the start: a row 3600 seconds after the start gives at = 3600.
  if (first || page.offset_changes.size() == MAX_OFFSET_CHANGES) return;
  page.offset_changes.push_back({row.time - page.start, row.local.utc_offset});
}

void end_flight(PageOutput& page, const FlightSummary& summary, const FlightFindings& findings) {
  // in_flight is set only by begin_flight on an active page, so inactive files do nothing here.
  if (!page.in_flight) return;
  FlightPageParts parts;
  parts.summary = &summary;
  parts.facts = page.facts;
  parts.findings = &findings;
  parts.offset_changes = page.offset_changes;
  parts.flights_page = page.flights_page_name;
  page.text.clear();
  // The drain may send blocks of the text before the tail is added.
  append_flight_json(page.text, parts, page.chart, {drain_text, &page});
  page.text += FLIGHT_PAGE_TAIL;
  page.in_flight = false;
  if (page.settings->discard_output) return;
  send(page, FileStep::kWrite, std::move(page.text));
  // The commit after the last write renames the page into place.
  send(page, FileStep::kCommit);
}

void finish_after_error(PageOutput& page) {
  if (!page.in_flight) return;
  page.in_flight = false;
  // Nothing was opened when output is discarded, so there is nothing to remove.
  if (!page.settings->discard_output) send(page, FileStep::kDiscard);
}

}  // namespace datmend
