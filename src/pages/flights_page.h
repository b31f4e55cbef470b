// The page of a data file's flights: FLIGHTS_PAGE_HEAD, the file's facts as a JSON object,
// FLIGHTS_PAGE_MIDDLE, the array of its flights, FLIGHTS_PAGE_TAIL. Formatting only.
#ifndef DATMEND_PAGES_FLIGHTS_PAGE_H_
#define DATMEND_PAGES_FLIGHTS_PAGE_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace datmend {

struct FlightsPageFacts {
  std::string_view file;  // the name and extension of the data file
  std::string_view aircraft;
  uint16_t model = 0;
  uint16_t firmware = 0;
};

// Appends a flight's object for the page: its line of the flight log as JSON members
// ("\"file\":...,\"flight\":12,..."), then "page", the file name of its chart page.
void append_flights_entry(std::string& out, std::string_view log_members, std::string_view page);

// Appends the whole page; `flights` holds one object of append_flights_entry per flight.
void format_flights_page(std::string& out, const FlightsPageFacts& facts,
                         std::span<const std::string> flights);

}  // namespace datmend

#endif  // DATMEND_PAGES_FLIGHTS_PAGE_H_
