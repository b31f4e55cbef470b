// A flight's line of the flight log as JSON, for the chart pages: the log's figures are
// gathered and printed once, by the log; the pages read its line. The line and the name
// line are RFC 4180 CSV lines ending in CR LF.
#ifndef DATMEND_PAGES_LOG_ROW_JSON_H_
#define DATMEND_PAGES_LOG_ROW_JSON_H_

#include <string>
#include <string_view>

#include "pages/page_output.h"

namespace datmend {

// Fills `summary` from the log's name line and a flight's line: the members of its JSON
// object, keyed by the log's column names (a text column as a string, any other as the
// number it prints, an empty field as null), and the start and duration for the title.
void read_log_row(std::string_view names_line, std::string_view row_line,
                  PageFlightSummary* summary);

}  // namespace datmend

#endif  // DATMEND_PAGES_LOG_ROW_JSON_H_
