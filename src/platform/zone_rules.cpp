/*
 * Parses a POSIX TZ value into ZoneRules and converts between calendar times and local clock
 * readings by those rules. Everything works on a zoneless clock scale (clock_seconds): changes_in
 * places the year's daylight start and end on it. zone_utc_offset turns them into UTC by the
 * offset in force before each change, and zone_local_to_utc probes that offset at two candidate
 * moments. The rules are only read; no state is kept between calls.
 */
#include "platform/zone_rules.h"

#include <cstddef>

#include "base/civil_time.h"

namespace datmend::platform {
namespace {

constexpr int64_t DAY = DAY_SECONDS;

bool is_leap(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Day 0 (1970-01-01) was a Thursday, hence the +4; floor_mod keeps days before 1970 in 0 to 6.
int weekday_of(int64_t days) { return static_cast<int>(floor_mod(days + 4, 7)); }  // 0 = Sunday

// The day (since 1970) on which `date` falls in `year`.
int64_t day_in_year(const ZoneDate& date, int64_t year) {
  const int64_t new_year = days_from_civil(year, 1, 1);
  switch (date.kind) {
    case ZoneDate::Kind::kJulian:
      // Jn skips February 29: in a leap year, every day from n = 60 on moves one later. E.g. J60
      // in 2024 is new_year + 60, March 1, as in other years.
      return new_year + date.day - 1 + (is_leap(year) && date.day >= 60 ? 1 : 0);
    case ZoneDate::Kind::kDayOfYear:
      return new_year + date.day;
    case ZoneDate::Kind::kFixed:
      return days_from_civil(year, date.month, date.day);
    case ZoneDate::Kind::kMonthWeekDay:
      break;
  }
  const int64_t first = days_from_civil(year, date.month, 1);
  const int64_t next_month =
      date.month == 12 ? days_from_civil(year + 1, 1, 1) : days_from_civil(year, date.month + 1, 1);
  // Goes to the first wanted weekday, then week - 1 weeks on; the loop pulls week 5 back into the
  // month. E.g. M10.5.0 in 2024: October 1 is a Tuesday, so the first Sunday is October 6, +28 is
  // November 3, and stepping back gives October 27.
  int64_t day = first + floor_mod(date.weekday - weekday_of(first), 7) + (date.week - 1) * 7;
  while (day >= next_month) day -= 7;
  return day;
}

ZoneDate month_week_day(int month, int week, int weekday) {
  ZoneDate date;
  date.month = month;
  date.week = week;
  date.weekday = weekday;
  return date;
}

// The clock times (on clock_seconds' scale) at which daylight time starts, on the standard
// clock, and ends, on the daylight clock, in `year`.
struct Changes {
  int64_t start;
  int64_t end;
};

Changes changes_in(const ZoneRules& rules, int64_t year) {
  ZoneDate start = rules.dst_start;
  ZoneDate end = rules.dst_end;
  // The stored dates are replaced by the US dates of that year, each keeping ZoneDate's default
  // time of 7200 (2:00).
  if (rules.us_dates) {
    start = year >= 2007 ? month_week_day(3, 2, 0) : month_week_day(4, 1, 0);
    end = year >= 2007 ? month_week_day(11, 1, 0) : month_week_day(10, 5, 0);
  }
  return {day_in_year(start, year) * DAY + start.time, day_in_year(end, year) * DAY + end.time};
}

int64_t year_of_clock(int64_t seconds) { return civil_from_days(floor_div(seconds, DAY)).year; }

// A parser over the TZ text: each step consumes what it reads and reports false on
// anything it does not understand.
struct Reader {
  std::string_view text;
  size_t at = 0;

  bool done() const { return at == text.size(); }
  char peek() const { return done() ? '\0' : text[at]; }
  bool take(char c) {
    if (peek() != c) return false;
    ++at;
    return true;
  }
  // Stops as soon as the value passes maximum, so a long run of digits cannot overflow int.
  bool number(int maximum, int* value) {
    if (!(peek() >= '0' && peek() <= '9')) return false;
    int result = 0;
    while (peek() >= '0' && peek() <= '9') {
      result = result * 10 + (text[at++] - '0');
      if (result > maximum) return false;
    }
    *value = result;
    return true;
  }
  // The quoted form takes letters, digits, "+" and "-" up to ">", at least three of them (e.g.
  // "<+0330>"). The bare form takes letters only.
  bool name() {
    if (take('<')) {
      const size_t begin = at;
      while (!done() && peek() != '>') {
        const char c = peek();
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                             (c >= '0' && c <= '9') || c == '+' || c == '-';
        if (!allowed) return false;
        ++at;
      }
      return at - begin >= 3 && take('>');
    }
    const size_t begin = at;
    while ((peek() >= 'A' && peek() <= 'Z') || (peek() >= 'a' && peek() <= 'z')) ++at;
    return at - begin >= 3;
  }
  // [+-]hh[:mm[:ss]] in seconds.
  bool duration(int max_hours, int32_t* seconds) {
    int sign = 1;
    if (take('-')) {
      sign = -1;
    } else {
      take('+');
    }
    int hours = 0;
    int minutes = 0;
    int secs = 0;
    if (!number(max_hours, &hours)) return false;
    if (take(':')) {
      if (!number(59, &minutes)) return false;
      if (take(':') && !number(59, &secs)) return false;
    }
    *seconds = sign * (hours * 3600 + minutes * 60 + secs);
    return true;
  }
  bool date(ZoneDate* result) {
    ZoneDate date;
    if (take('M')) {
      date.kind = ZoneDate::Kind::kMonthWeekDay;
      if (!number(12, &date.month) || date.month < 1 || !take('.') || !number(5, &date.week) ||
          date.week < 1 || !take('.') || !number(6, &date.weekday)) {
        return false;
      }
    } else if (take('J')) {
      date.kind = ZoneDate::Kind::kJulian;
      if (!number(365, &date.day) || date.day < 1) return false;
    } else {
      date.kind = ZoneDate::Kind::kDayOfYear;
      if (!number(365, &date.day)) return false;
    }
    if (take('/') && !duration(167, &date.time)) return false;
    *result = date;
    return true;
  }
};

}  // namespace

std::optional<ZoneRules> parse_posix_tz(std::string_view tz) {
  Reader reader{tz};
  ZoneRules rules;
  int32_t west = 0;
  // TZ offsets count west, so the sign flips: "EST5" gives std_offset -18000.
  if (!reader.name() || !reader.duration(24, &west)) return std::nullopt;
  rules.std_offset = -west;
  rules.dst_offset = rules.std_offset;
  if (reader.done()) return rules;
  if (!reader.name()) return std::nullopt;
  rules.has_dst = true;
  rules.dst_offset = rules.std_offset + 3600;
  if (!reader.done() && reader.peek() != ',') {
    if (!reader.duration(24, &west)) return std::nullopt;
    rules.dst_offset = -west;
  }
  // A daylight name without dates uses the US dates: "EST5EDT" gives dst_offset -14400, one hour
  // ahead of standard.
  if (reader.done()) {
    rules.us_dates = true;
    return rules;
  }
  if (!reader.take(',') || !reader.date(&rules.dst_start) || !reader.take(',') ||
      !reader.date(&rules.dst_end) || !reader.done()) {
    return std::nullopt;
  }
  return rules;
}

// The month is normalised first, so month 13 of 2023 is January 2024 and month 0 is December of
// the year before. The other fields simply add seconds, so day 32 runs into the next month.
int64_t clock_seconds(const LocalTime& local) {
  const int64_t months = int64_t{local.month} - 1;
  const int64_t year = int64_t{local.year} + floor_div(months, 12);
  const int64_t month = floor_mod(months, 12) + 1;
  const int64_t days = days_from_civil(year, month, 1) + int64_t{local.day} - 1;
  return days * DAY + int64_t{local.hour} * 3600 + int64_t{local.minute} * 60 + local.second;
}

int32_t zone_utc_offset(const ZoneRules& rules, int64_t calendar_time) {
  if (!rules.has_dst) return rules.std_offset;
  // The year is the one the standard clock shows at that moment.
  const Changes changes = changes_in(rules, year_of_clock(calendar_time + rules.std_offset));
  // The start is a standard-clock reading and the end a daylight-clock one, so each goes to UTC by
  // its own offset. For CET-1CEST,M3.5.0,M10.5.0/3 both come to 01:00 UTC.
  const int64_t start = changes.start - rules.std_offset;
  const int64_t end = changes.end - rules.dst_offset;
  // When the start comes after the end in the year, daylight time is everything outside [end,
  // start).
  const bool dst = start < end ? (calendar_time >= start && calendar_time < end)
                               : !(calendar_time >= end && calendar_time < start);
  return dst ? rules.dst_offset : rules.std_offset;
}

int64_t zone_local_to_utc(const ZoneRules& rules, const LocalTime& local) {
  const int64_t clock = clock_seconds(local);
  const int32_t low = rules.std_offset < rules.dst_offset ? rules.std_offset : rules.dst_offset;
  const int32_t high = rules.std_offset < rules.dst_offset ? rules.dst_offset : rules.std_offset;
  // The clock reading under the smaller offset is the later moment when the clock shows it
  // twice, and the offset before the change when the clock skips it. Only when that moment
  // is not the reading and the larger offset gives one does the larger offset apply.
  if (zone_utc_offset(rules, clock - low) == high && zone_utc_offset(rules, clock - high) == high) {
    // E.g. CET on its spring change day: 02:30 is skipped. clock - low is 01:30 UTC, already
    // daylight, but clock - high is 00:30 UTC, still standard. So low is kept, giving 03:30 CEST.
    return clock - high;
  }
  return clock - low;
}

LocalTime zone_utc_to_local(const ZoneRules& rules, int64_t calendar_time) {
  const int32_t offset = zone_utc_offset(rules, calendar_time);
  const int64_t clock = calendar_time + offset;
  // floor_div and floor_mod keep a clock before 1970 on the earlier day, with a second of the day
  // from 0 to 86399.
  const CivilDate civil = civil_from_days(floor_div(clock, DAY));
  const int64_t second_of_day = floor_mod(clock, DAY);
  LocalTime local;
  local.year = static_cast<int>(civil.year);
  local.month = civil.month;
  local.day = civil.day;
  local.hour = static_cast<int>(second_of_day / 3600);
  local.minute = static_cast<int>(second_of_day / 60 % 60);
  local.second = static_cast<int>(second_of_day % 60);
  return local;
}

}  // namespace datmend::platform
