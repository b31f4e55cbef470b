// The fixed pieces of the chart pages, built into the program from pages/ and the chart
// library (cmake/embed_pages.cmake). A page is its pieces with the JSON data between them:
//
//   chart page of a flight:  FLIGHT_PAGE_HEAD, the flight's object, FLIGHT_PAGE_TAIL
//   page of a file's flights: FLIGHTS_PAGE_HEAD, the file's facts object,
//                             FLIGHTS_PAGE_MIDDLE, the array of flights, FLIGHTS_PAGE_TAIL
//   the aircraft's history:   HISTORY_PAGE_HEAD, the aircraft's facts object,
//                             HISTORY_PAGE_MIDDLE, the array of flights, HISTORY_PAGE_TAIL
//
// The JSON lands inside <script type="application/json"> elements ("flight-data";
// "file-data" and "flights-data"; "history-data" and "flights-data"), so every "<" inside a JSON
// string must be written as \u003c: a "</script" or "<!--" in an aircraft number would otherwise
// break the page. The keys are listed at the top of pages/dom.js. The pieces are UTF-8 with LF line
// ends and are written as they are (binary, no CR LF translation).
#ifndef DATMEND_PAGES_PAGE_ASSETS_H_
#define DATMEND_PAGES_PAGE_ASSETS_H_

#include <string_view>

namespace datmend {

extern const std::string_view FLIGHT_PAGE_HEAD;
extern const std::string_view FLIGHT_PAGE_TAIL;
extern const std::string_view FLIGHTS_PAGE_HEAD;
extern const std::string_view FLIGHTS_PAGE_MIDDLE;
extern const std::string_view FLIGHTS_PAGE_TAIL;
extern const std::string_view HISTORY_PAGE_HEAD;
extern const std::string_view HISTORY_PAGE_MIDDLE;
extern const std::string_view HISTORY_PAGE_TAIL;

}  // namespace datmend

#endif  // DATMEND_PAGES_PAGE_ASSETS_H_
