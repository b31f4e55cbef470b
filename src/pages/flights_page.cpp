#include "pages/flights_page.h"

#include "pages/json_text.h"
#include "pages/page_assets.h"

namespace datmend {

void append_flights_entry(std::string& out, std::string_view log_members, std::string_view page) {
  out += '{';
  out += log_members;
  if (!log_members.empty()) out += ',';
  append_json_key(out, "page");
  append_json_string(out, page);
  out += '}';
}

void format_flights_page(std::string& out, const FlightsPageFacts& facts,
                         std::span<const std::string> flights) {
  out += FLIGHTS_PAGE_HEAD;
  out += "{\"file\":";
  append_json_string(out, facts.file);
  out += ",\"aircraft\":";
  append_json_string(out, facts.aircraft);
  out += ",\"model\":";
  append_json_number(out, facts.model);
  out += ",\"firmware\":";
  append_json_number(out, facts.firmware);
  out += ",\"flights\":";
  append_json_number(out, static_cast<int64_t>(flights.size()));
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
