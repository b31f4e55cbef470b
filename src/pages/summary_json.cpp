/*
 * Writes a flight's summary as the members of a JSON object, without the braces.
 * append_summary_members walks SUMMARY_KEYS in order, fetches each value by the key's index and
 * writes null, a string or a number. append_listing_members begins with a comma, so it can follow
 * the summary members directly.
 */
#include "pages/summary_json.h"

#include "columns/value_field.h"
#include "pages/json_text.h"

namespace datmend {

void append_summary_members(std::string& out, const FlightSummary& summary) {
  for (size_t i = 0; i < SUMMARY_KEY_COUNT; ++i) {
    if (i != 0) out += ',';
    append_json_key(out, SUMMARY_KEYS[i].name);
    const SummaryValue value = summary_value(summary, static_cast<SummaryKey>(i));
    switch (value.type) {
      case SummaryValue::Type::kEmpty:
        out += "null";
        break;
      case SummaryValue::Type::kText:
        append_json_string(out, value.text);
        break;
      case SummaryValue::Type::kNumber:
        // A number of the tenths kind is narrowed to int32_t for append_tenths; any other goes out
        // unchanged.
        if (SUMMARY_KEYS[i].kind == SummaryKind::kTenths) {
          append_tenths(out, static_cast<int32_t>(value.number));
        } else {
          append_json_number(out, value.number);
        }
        break;
    }
  }
}

void append_listing_members(std::string& out, const FlightSummary& summary) {
  out += ",\"finding_count\":";
  append_json_number(out, summary.finding_count);
  out += ",\"peaks\":{";
  for (uint8_t i = 0; i < summary.peak_count; ++i) {
    if (i != 0) out += ',';
    append_json_key(out, summary.peaks[i].column);
    append_json_number(out, summary.peaks[i].value);
  }
  out += '}';
}

}  // namespace datmend
