// The data of one flight's chart page: a JSON object between FLIGHT_PAGE_HEAD and
// FLIGHT_PAGE_TAIL. The keys are those that pages/common.js lists. Formatting only: the
// bytes go into memory, and the caller writes them.
#ifndef DATMEND_PAGES_FLIGHT_PAGE_H_
#define DATMEND_PAGES_FLIGHT_PAGE_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "pages/chart_data.h"
#include "summary/file_facts.h"
#include "summary/flight_findings.h"
#include "summary/flight_summary.h"

namespace datmend {

// From `at` seconds after the start on, the rows' local times have the offset `utc_offset`
// (seconds east of UTC): a daylight-saving change inside the flight.
struct OffsetChange {
  int64_t at = 0;
  int32_t utc_offset = 0;
};

struct FlightPageParts {
  const FlightSummary* summary = nullptr;
  const FileFacts* facts = nullptr;
  const FlightFindings* findings = nullptr;
  std::span<const OffsetChange> offset_changes;
  std::string_view flights_page;  // file name of the page of the file's flights
};

// Appends the flight's object, whose rows are the chart's. `drain` may take the text out of
// `out` between the columns.
void append_flight_json(std::string& out, const FlightPageParts& parts, const ChartData& chart,
                        TextDrain drain = {});

}  // namespace datmend

#endif  // DATMEND_PAGES_FLIGHT_PAGE_H_
