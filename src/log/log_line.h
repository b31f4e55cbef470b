// The lines of the flight log: a CSV file (RFC 4180) with one line per converted flight,
// for spreadsheets and data-analysis tools. Every line ends with CR LF. A text field is
// quoted, its quotes doubled, only when it holds a comma, a quote, a CR or an LF; numbers
// are plain decimals with a "." point; a figure without a value is an empty field.
#ifndef DATMEND_LOG_LOG_LINE_H_
#define DATMEND_LOG_LOG_LINE_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "log/flight_figures.h"

namespace datmend {

// The first line: the column names.
extern const char LOG_COLUMN_NAMES[];

// What a flight's line shows besides its figures.
struct LoggedFlight {
  std::string_view file;      // the name and extension of the input path
  std::string_view aircraft;  // the aircraft number of "$U"
  uint16_t model = 0;
  uint16_t flight_number = 0;
  int64_t start = 0;      // seconds since 1970-01-01 00:00 UTC
  uint16_t interval = 0;  // seconds between rows, after correction
  bool fahrenheit = false;
};

// Appends the flight's line, CR LF included. The local date, time and offset of the start
// come from the platform's local time zone.
void append_log_line(std::string& out, const LoggedFlight& flight, const FigurePlan& plan,
                     const FlightFigures& figures);

// Appends `text` as one field, quoted when it must be.
void append_text_field(std::string& out, std::string_view text);

}  // namespace datmend

#endif  // DATMEND_LOG_LOG_LINE_H_
