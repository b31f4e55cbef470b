/*
 * Builds one flight's JSON object. Identity and time members come first, then the title facts with
 * units and the summary figures, an optional link to the flights page, any offset changes, the
 * findings and limits, and the column names. The chart data comes last, just before the closing
 * brace. Each member helper appends its own trailing comma.
 */
#include "pages/flight_page.h"

#include "base/civil_time.h"
#include "pages/findings_json.h"
#include "pages/json_text.h"
#include "pages/summary_json.h"

namespace datmend {
namespace {

void append_text_member(std::string& out, std::string_view key, std::string_view text) {
  append_json_key(out, key);
  append_json_string(out, text);
  out += ',';
}

void append_number_member(std::string& out, std::string_view key, int64_t value) {
  append_json_key(out, key);
  append_json_number(out, value);
  out += ',';
}

// Engine temperatures are always "F". The outside-air unit follows oat_fahrenheit, and "fuel_flow"
// appears only when the summary has fuel flow, which is why the units object is closed in two
// ways.
void append_title_facts(std::string& out, const FlightSummary& summary, uint64_t rows) {
  append_number_member(out, "model", summary.model);
  append_number_member(out, "firmware", summary.firmware);
  append_json_key(out, "units");
  out += summary.oat_fahrenheit ? "{\"engine\":\"F\",\"oat\":\"F\""
                                : "{\"engine\":\"F\",\"oat\":\"C\"";
  out += summary.fuel_flow ? ",\"fuel_flow\":\"GPH\"}," : "},";
  append_number_member(out, "duration_s", summary.duration);
  append_number_member(out, "rows", static_cast<int64_t>(rows));
  append_json_key(out, "figures");
  out += '{';
  // The summary figures have no trailing comma, so the "figures" object is closed right after
  // them.
  append_summary_members(out, summary);
  out += "},";
}

// With no changes the key is left out entirely rather than written as an empty array.
void append_offset_changes(std::string& out, std::span<const OffsetChange> changes) {
  if (changes.empty()) return;
  append_json_key(out, "offset_changes");
  out += '[';
  for (const OffsetChange& change : changes) {
    if (&change != changes.data()) out += ',';
    out += "{\"at\":";
    append_json_number(out, change.at);
    out += ",\"utc_offset\":\"";
    append_utc_offset(out, change.utc_offset);
    out += "\"}";
  }
  out += "],";
}

}  // namespace

void append_flight_json(std::string& out, const FlightPageParts& parts, const ChartData& chart,
                        TextDrain drain) {
  // The summary, facts and findings pointers are dereferenced without a check, so all three must
  // be set.
  const FlightSummary& summary = *parts.summary;
  out += '{';
  append_number_member(out, "flight", summary.flight);
  append_text_member(out, "aircraft", summary.aircraft);
  append_text_member(out, "date", summary.local_date);
  append_text_member(out, "start", summary.local_start);
  append_text_member(out, "utc_offset", summary.utc_offset);
  append_number_member(out, "interval_s", summary.interval);
  append_title_facts(out, summary, chart.rows);
  // The link to the flights page is written only when a name was given.
  if (!parts.flights_page.empty()) append_text_member(out, "flights_page", parts.flights_page);
  append_offset_changes(out, parts.offset_changes);
  append_findings_members(out, *parts.findings, parts.facts->findings_plan, summary.interval);
  append_json_key(out, "columns");
  out += '[';
  for (const std::string& name : parts.facts->column_names) {
    if (&name != parts.facts->column_names.data()) out += ',';
    append_json_string(out, name);
  }
  out += "],";
  // The drain is passed on, so the chart's columns may be moved out of `out` as they are
  // formatted.
  append_chart_json(out, chart, 0, summary.interval, drain);
  out += '}';
}

}  // namespace datmend
