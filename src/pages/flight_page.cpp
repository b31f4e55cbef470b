#include "pages/flight_page.h"

#include <cstdlib>

#include "pages/json_text.h"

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

void append_title_facts(std::string& out, const FlightPageFacts& facts, uint64_t rows) {
  append_number_member(out, "model", facts.model);
  append_number_member(out, "firmware", facts.firmware);
  append_json_key(out, "units");
  out +=
      facts.oat_fahrenheit ? "{\"engine\":\"F\",\"oat\":\"F\"" : "{\"engine\":\"F\",\"oat\":\"C\"";
  out += facts.fuel_flow ? ",\"fuel_flow\":\"GPH\"}," : "},";
  append_number_member(out, "duration_s", facts.duration);
  append_number_member(out, "rows", static_cast<int64_t>(rows));
  if (!facts.figures.empty()) {
    append_json_key(out, "figures");
    out += facts.figures;
    out += ',';
  }
  if (!facts.flights_page.empty()) append_text_member(out, "flights_page", facts.flights_page);
}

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

void append_utc_offset(std::string& out, int32_t seconds) {
  const int32_t minutes = std::abs(seconds) / 60;
  out += seconds < 0 ? '-' : '+';
  out += static_cast<char>('0' + minutes / 600 % 10);
  out += static_cast<char>('0' + minutes / 60 % 10);
  out += ':';
  out += static_cast<char>('0' + minutes % 60 / 10);
  out += static_cast<char>('0' + minutes % 10);
}

void append_flight_json(std::string& out, const FlightPageFacts& facts, const ChartData& chart) {
  out += '{';
  append_number_member(out, "flight", facts.flight_number);
  append_text_member(out, "aircraft", facts.aircraft);
  append_text_member(out, "date", facts.date);
  append_text_member(out, "start", facts.start);
  append_text_member(out, "utc_offset", facts.utc_offset);
  append_number_member(out, "interval_s", facts.interval);
  append_title_facts(out, facts, chart.rows);
  append_offset_changes(out, facts.offset_changes);
  append_json_key(out, "columns");
  out += '[';
  for (const std::string& name : facts.columns) {
    if (&name != facts.columns.data()) out += ',';
    append_json_string(out, name);
  }
  out += "],";
  append_chart_json(out, chart, facts.first_row_seconds, facts.interval);
  out += '}';
}

}  // namespace datmend
