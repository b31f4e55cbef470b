/*
 * Builds the flight log's CSV text: a names line from the summary keys, and per flight one field
 * per key in the same order, with text passed through the quoting rule and numbers written as
 * tenths or plain decimals.
 */
#include "log/log_line.h"

#include <charconv>

#include "columns/value_field.h"

namespace datmend {

void append_log_names(std::string& out) {
  for (const SummaryKeyInfo& key : SUMMARY_KEYS) {
    // Compares addresses, so only the first name goes without a leading comma.
    if (&key != SUMMARY_KEYS.data()) out += ',';
    out += key.name;
  }
  out += "\r\n";
}

void append_log_line(std::string& out, const FlightSummary& summary) {
  for (size_t i = 0; i < SUMMARY_KEY_COUNT; ++i) {
    if (i != 0) out += ',';
    const SummaryValue value = summary_value(summary, static_cast<SummaryKey>(i));
    // A value that is neither text nor number leaves an empty field between its commas.
    if (value.type == SummaryValue::Type::kText) {
      append_text_field(out, value.text);
    } else if (value.type == SummaryValue::Type::kNumber) {
      if (SUMMARY_KEYS[i].kind == SummaryKind::kTenths) {
        append_tenths(out, static_cast<int32_t>(value.number));
      } else {
        char digits[24];
        out.append(digits, std::to_chars(digits, digits + sizeof digits, value.number).ptr);
      }
    }
  }
  out += "\r\n";
}

void append_text_field(std::string& out, std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += text;
    return;
  }
  out += '"';
  for (const char c : text) {
    // Each quote is doubled inside the quoted field: a"b becomes "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace datmend
