#include "log/log_line.h"

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <optional>

#include "base/text.h"
#include "platform/platform.h"

namespace datmend {

const char LOG_COLUMN_NAMES[] =
    "file,aircraft,model,flight,date,start,utc_offset,start_utc,duration_s,interval_s,rows,"
    "oat_unit,EGT_max,EGT_max_at,CHT_max,CHT_max_at,DIF_max,OIL_min,OIL_max,OAT_min,OAT_max,"
    "BAT_min,BAT_max,FF_max,fuel_used,RPM_max,MAP_max,marks,na_fields\r\n";

namespace {

constexpr int64_t DAY_SECONDS = 86400;

void append_number(std::string& out, int64_t value) {
  char digits[24];
  const std::to_chars_result result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

// "%0*d" for the fields of dates and times (never negative there).
void append_padded(std::string& out, int64_t value, int width) {
  char digits[24];
  const std::to_chars_result result = std::to_chars(digits, digits + sizeof digits, value);
  for (int pad = width - static_cast<int>(result.ptr - digits); pad > 0; --pad) out += '0';
  out.append(digits, result.ptr);
}

// A tenths value as the data rows print it: whole units, then the tenths digit unless it
// is 0, the sign before both (-15 is -1.5).
void append_tenths(std::string& out, int64_t value) {
  const uint64_t magnitude = static_cast<uint64_t>(value < 0 ? -value : value);
  if (value < 0) out += '-';
  append_number(out, static_cast<int64_t>(magnitude / 10));
  if (magnitude % 10 != 0) {
    out += '.';
    out += static_cast<char>('0' + magnitude % 10);
  }
}

void append_date(std::string& out, int64_t year, int64_t month, int64_t day) {
  append_padded(out, year, 4);
  out += '-';
  append_padded(out, month, 2);
  out += '-';
  append_padded(out, day, 2);
}

void append_time(std::string& out, int64_t hour, int64_t minute, int64_t second) {
  append_padded(out, hour, 2);
  out += ':';
  append_padded(out, minute, 2);
  out += ':';
  append_padded(out, second, 2);
}

int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0 && (a < 0) != (b < 0))); }

// date, start, utc_offset and start_utc: the local fields come from the time zone, the
// offset is the local clock read as UTC minus the calendar time.
void append_start(std::string& out, int64_t start) {
  const std::optional<platform::LocalTime> local = platform::calendar_to_local(start);
  if (local) {
    append_date(out, local->year, local->month, local->day);
    out += ',';
    append_time(out, local->hour, local->minute, local->second);
    out += ',';
    const int64_t offset = days_from_civil(local->year, local->month, local->day) * DAY_SECONDS +
                           local->hour * 3600 + local->minute * 60 + local->second - start;
    const int64_t minutes = std::abs(offset) / 60;
    out += offset < 0 ? '-' : '+';
    append_padded(out, minutes / 60, 2);
    out += ':';
    append_padded(out, minutes % 60, 2);
  } else {
    out += ",";  // no local date, time or offset for it
  }
  out += ',';
  const int64_t days = floor_div(start, DAY_SECONDS);
  const int64_t second_of_day = start - days * DAY_SECONDS;
  const std::chrono::year_month_day utc{std::chrono::sys_days(std::chrono::days(days))};
  append_date(out, static_cast<int>(utc.year()), static_cast<unsigned>(utc.month()),
              static_cast<unsigned>(utc.day()));
  out += 'T';
  append_time(out, second_of_day / 3600, second_of_day / 60 % 60, second_of_day % 60);
  out += 'Z';
}

// A figure: empty without a value, else the value (in tenths when `tenths`).
void append_figure(std::string& out, bool has_value, int64_t value, bool tenths) {
  out += ',';
  if (!has_value) return;
  if (tenths) {
    append_tenths(out, value);
  } else {
    append_number(out, value);
  }
}

void append_group(std::string& out, const FlightFigures& figures, const FigurePlan& plan,
                  FigureGroup group, bool min, bool max, bool tenths) {
  const GroupFigure figure = group_figure(figures, plan, group);
  if (min) append_figure(out, figure.has_value, figure.min, tenths);
  if (max) append_figure(out, figure.has_value, figure.max, tenths);
}

// The highest value and the name of the column where it first occurs.
void append_peak(std::string& out, const FigurePlan& plan, const FlightFigures& figures,
                 FigureGroup group) {
  const GroupFigure figure = group_figure(figures, plan, group);
  append_figure(out, figure.has_value, figure.max, false);
  out += ',';
  if (figure.has_value) append_text_field(out, figure_column_name(plan, figure.max_source));
}

void append_figures(std::string& out, const FigurePlan& plan, const FlightFigures& figures) {
  append_peak(out, plan, figures, EGT_GROUP);
  append_peak(out, plan, figures, CHT_GROUP);
  append_figure(out, figures.dif_max != NO_DIF, figures.dif_max, false);
  append_group(out, figures, plan, OIL_GROUP, true, true, false);
  append_group(out, figures, plan, OAT_GROUP, true, true, false);
  append_group(out, figures, plan, BAT_GROUP, true, true, true);
  append_group(out, figures, plan, FF_GROUP, false, true, true);
  int64_t used = 0;
  const bool has_fuel = fuel_used(figures, plan, &used);
  append_figure(out, has_fuel, used, true);
  append_group(out, figures, plan, RPM_GROUP, false, true, false);
  append_group(out, figures, plan, MAP_GROUP, false, true, true);
  append_figure(out, true, figures.marks, false);
  append_figure(out, true, static_cast<int64_t>(figures.na_fields), false);
}

}  // namespace

void append_text_field(std::string& out, std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += text;
    return;
  }
  out += '"';
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void append_log_line(std::string& out, const LoggedFlight& flight, const FigurePlan& plan,
                     const FlightFigures& figures) {
  append_text_field(out, flight.file);
  out += ',';
  append_text_field(out, flight.aircraft);
  out += ',';
  append_number(out, flight.model);
  out += ',';
  append_number(out, flight.flight_number);
  out += ',';
  append_start(out, flight.start);
  const int64_t duration = figures.rows == 0 ? 0 : figures.last_row_time - flight.start;
  append_figure(out, true, duration, false);
  append_figure(out, true, flight.interval, false);
  append_figure(out, true, figures.rows, false);
  out += flight.fahrenheit ? ",F" : ",C";
  append_figures(out, plan, figures);
  out += "\r\n";
}

}  // namespace datmend
