// The lines of the flight log: a CSV file (RFC 4180) with one line per converted flight,
// for spreadsheets and data-analysis tools. Its columns are the summary's keys, in order.
// Every line ends with CR LF. A text field is quoted, its quotes doubled, only when it holds
// a comma, a quote, a CR or an LF; numbers are plain decimals with a "." point; a figure
// without a value is an empty field.
#ifndef DATMEND_LOG_LOG_LINE_H_
#define DATMEND_LOG_LOG_LINE_H_

#include <string>
#include <string_view>

#include "summary/flight_summary.h"

namespace datmend {

// Appends the first line: the column names.
void append_log_names(std::string& out);

// Appends the flight's line, CR LF included.
void append_log_line(std::string& out, const FlightSummary& summary);

// Appends `text` as one field, quoted when it must be.
void append_text_field(std::string& out, std::string_view text);

}  // namespace datmend

#endif  // DATMEND_LOG_LOG_LINE_H_
