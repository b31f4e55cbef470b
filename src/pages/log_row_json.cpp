#include "pages/log_row_json.h"

#include <array>
#include <charconv>
#include <vector>

#include "pages/json_text.h"

namespace datmend {
namespace {

// The log's columns that hold text; every other holds a number or nothing.
constexpr std::array<std::string_view, 9> TEXT_COLUMNS = {"file",     "aircraft",   "date",
                                                          "start",    "utc_offset", "start_utc",
                                                          "oat_unit", "EGT_max_at", "CHT_max_at"};

bool is_text_column(std::string_view name) {
  for (std::string_view text : TEXT_COLUMNS) {
    if (name == text) return true;
  }
  return false;
}

// The fields of one CSV line: quoted fields lose their quotes and their doubled quotes.
std::vector<std::string> csv_fields(std::string_view line) {
  if (line.ends_with("\r\n")) line.remove_suffix(2);
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c != '"') {
        fields.back() += c;
      } else if (i + 1 < line.size() && line[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else {
        quoted = false;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

// A plain decimal as the log prints its numbers: an optional "-", digits, optionally a "."
// and digits. Only such text is written as a JSON number.
bool is_plain_number(std::string_view text) {
  size_t i = text.starts_with('-') ? 1 : 0;
  const size_t digits = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  // JSON has no leading zeros.
  if (i == digits || (text[digits] == '0' && i - digits > 1)) return false;
  if (i == text.size()) return true;
  if (text[i] != '.' || i + 1 == text.size()) return false;
  for (++i; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

}  // namespace

void read_log_row(std::string_view names_line, std::string_view row_line,
                  PageFlightSummary* summary) {
  const std::vector<std::string> names = csv_fields(names_line);
  const std::vector<std::string> fields = csv_fields(row_line);
  std::string& out = summary->log_members;
  out.clear();
  for (size_t i = 0; i < names.size() && i < fields.size(); ++i) {
    const std::string& name = names[i];
    const std::string& field = fields[i];
    if (i != 0) out += ',';
    append_json_string(out, name);
    out += ':';
    if (is_text_column(name) || (!field.empty() && !is_plain_number(field))) {
      append_json_string(out, field);
    } else if (field.empty()) {
      out += "null";
    } else {
      out += field;
    }
    if (name == "date") summary->date = field;
    if (name == "start") summary->start = field;
    if (name == "utc_offset") summary->utc_offset = field;
    if (name == "duration_s") {
      std::from_chars(field.data(), field.data() + field.size(), summary->duration);
    }
  }
}

}  // namespace datmend
