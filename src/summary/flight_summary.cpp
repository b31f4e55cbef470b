#include "summary/flight_summary.h"

#include <charconv>

#include "base/civil_time.h"
#include "flight/flight_format.h"
#include "platform/platform.h"

namespace datmend {
namespace {

// "%0*d" for the fields of dates and times, which are never negative here.
void append_padded(std::string& out, int64_t value, int width) {
  char digits[24];
  const std::to_chars_result result = std::to_chars(digits, digits + sizeof digits, value);
  for (int pad = width - static_cast<int>(result.ptr - digits); pad > 0; --pad) out += '0';
  out.append(digits, result.ptr);
}

std::string date_text(int64_t year, int64_t month, int64_t day) {
  std::string out;
  append_padded(out, year, 4);
  out += '-';
  append_padded(out, month, 2);
  out += '-';
  append_padded(out, day, 2);
  return out;
}

std::string time_text(int64_t hour, int64_t minute, int64_t second) {
  std::string out;
  append_padded(out, hour, 2);
  out += ':';
  append_padded(out, minute, 2);
  out += ':';
  append_padded(out, second, 2);
  return out;
}

}  // namespace

// The offset is the local clock read as UTC minus the calendar time.
void describe_start(FlightSummary& summary) {
  const int64_t start = summary.start;
  if (const std::optional<platform::LocalTime> local = platform::calendar_to_local(start)) {
    summary.local_date = date_text(local->year, local->month, local->day);
    summary.local_start = time_text(local->hour, local->minute, local->second);
    const int64_t offset = days_from_civil(local->year, local->month, local->day) * DAY_SECONDS +
                           local->hour * 3600 + local->minute * 60 + local->second - start;
    summary.utc_offset_seconds = static_cast<int32_t>(offset);
    append_utc_offset(summary.utc_offset, offset);
  }
  const int64_t days = floor_div(start, DAY_SECONDS);
  const int64_t second_of_day = start - days * DAY_SECONDS;
  const CivilDate utc = civil_from_days(days);
  summary.start_utc = date_text(utc.year, utc.month, utc.day) + 'T' +
                      time_text(second_of_day / 3600, second_of_day / 60 % 60, second_of_day % 60) +
                      'Z';
}

namespace {

std::optional<int32_t> low_of(const GroupFigure& figure) {
  return figure.has_value ? std::optional<int32_t>(figure.min) : std::nullopt;
}

std::optional<int32_t> high_of(const GroupFigure& figure) {
  return figure.has_value ? std::optional<int32_t>(figure.max) : std::nullopt;
}

void take_figures(const FigurePlan& plan, const FlightFigures& figures, FlightSummary& summary) {
  const GroupFigure egt = group_figure(figures, plan, EGT_GROUP);
  summary.egt_max = high_of(egt);
  if (egt.has_value) summary.egt_max_at = figure_column_name(plan, egt.max_source);
  const GroupFigure cht = group_figure(figures, plan, CHT_GROUP);
  summary.cht_max = high_of(cht);
  if (cht.has_value) summary.cht_max_at = figure_column_name(plan, cht.max_source);
  if (figures.dif_max != NO_DIF) summary.dif_max = figures.dif_max;
  const GroupFigure oil = group_figure(figures, plan, OIL_GROUP);
  summary.oil_min = low_of(oil);
  summary.oil_max = high_of(oil);
  const GroupFigure oat = group_figure(figures, plan, OAT_GROUP);
  summary.oat_min = low_of(oat);
  summary.oat_max = high_of(oat);
  const GroupFigure bat = group_figure(figures, plan, BAT_GROUP);
  summary.bat_min = low_of(bat);
  summary.bat_max = high_of(bat);
  summary.ff_max = high_of(group_figure(figures, plan, FF_GROUP));
  int64_t used = 0;
  if (fuel_used(figures, plan, &used)) summary.fuel_used = static_cast<int32_t>(used);
  summary.rpm_max = high_of(group_figure(figures, plan, RPM_GROUP));
  summary.map_max = high_of(group_figure(figures, plan, MAP_GROUP));
  summary.marks = figures.marks;
  summary.na_fields = figures.na_fields;
  for (uint8_t i = 0; i < plan.source_count; ++i) {
    const FigureSource& source = plan.sources[i];
    if (source.group != EGT_GROUP && source.group != CHT_GROUP) continue;
    if (((figures.seen >> source.slot) & 1) == 0) continue;
    ColumnPeak& peak = summary.peaks[summary.peak_count++];
    figure_column_name(plan, i).copy(peak.column, sizeof peak.column - 1);
    peak.value = figures.max_of(source.slot);
  }
}

SummaryValue number(int64_t value) { return {SummaryValue::Type::kNumber, value, {}}; }

SummaryValue number(const std::optional<int32_t>& value) {
  return value ? number(*value) : SummaryValue{};
}

// A text part; an empty text is no value.
SummaryValue text(std::string_view value) {
  return value.empty() ? SummaryValue{} : SummaryValue{SummaryValue::Type::kText, 0, value};
}

}  // namespace

void summarize_flight(const FileFacts& facts, const FlightReader& reader, FlightFigures& figures,
                      FlightSummary* summary) {
  const FlightHeader& header = reader.header;
  const int64_t last_row = last_row_time(reader);
  finish_figures(figures, last_row, header.interval);
  *summary = FlightSummary{};
  summary->file = facts.input_name;
  summary->aircraft = facts.aircraft;
  summary->model = facts.model;
  summary->firmware = facts.firmware;
  summary->flight = header.flight_number;
  summary->recorded_date = header.date;
  summary->recorded_time = header.time;
  summary->start = reader.start_time;
  describe_start(*summary);
  summary->rows = figures.rows;
  summary->duration = figures.rows == 0 ? 0 : last_row - reader.start_time;
  summary->interval = header.interval;
  summary->oat_fahrenheit = (header.unit_flags & OAT_FAHRENHEIT_FLAG) != 0;
  summary->fuel_flow = (header.flags & FUEL_FLOW_FLAG) != 0;
  take_figures(facts.figure_plan, figures, *summary);
}

SummaryValue summary_value(const FlightSummary& s, SummaryKey key) {
  switch (key) {
    case SummaryKey::file:
      return {SummaryValue::Type::kText, 0, s.file};
    case SummaryKey::aircraft:
      return {SummaryValue::Type::kText, 0, s.aircraft};
    case SummaryKey::model:
      return number(s.model);
    case SummaryKey::flight:
      return number(s.flight);
    case SummaryKey::date:
      return text(s.local_date);
    case SummaryKey::start:
      return text(s.local_start);
    case SummaryKey::utc_offset:
      return text(s.utc_offset);
    case SummaryKey::start_utc:
      return text(s.start_utc);
    case SummaryKey::duration_s:
      return number(s.duration);
    case SummaryKey::interval_s:
      return number(s.interval);
    case SummaryKey::rows:
      return number(s.rows);
    case SummaryKey::oat_unit:
      return text(s.oat_fahrenheit ? "F" : "C");
    case SummaryKey::EGT_max:
      return number(s.egt_max);
    case SummaryKey::EGT_max_at:
      return text(s.egt_max_at);
    case SummaryKey::CHT_max:
      return number(s.cht_max);
    case SummaryKey::CHT_max_at:
      return text(s.cht_max_at);
    case SummaryKey::DIF_max:
      return number(s.dif_max);
    case SummaryKey::OIL_min:
      return number(s.oil_min);
    case SummaryKey::OIL_max:
      return number(s.oil_max);
    case SummaryKey::OAT_min:
      return number(s.oat_min);
    case SummaryKey::OAT_max:
      return number(s.oat_max);
    case SummaryKey::BAT_min:
      return number(s.bat_min);
    case SummaryKey::BAT_max:
      return number(s.bat_max);
    case SummaryKey::FF_max:
      return number(s.ff_max);
    case SummaryKey::fuel_used:
      return number(s.fuel_used);
    case SummaryKey::RPM_max:
      return number(s.rpm_max);
    case SummaryKey::MAP_max:
      return number(s.map_max);
    case SummaryKey::marks:
      return number(s.marks);
    case SummaryKey::na_fields:
      return number(static_cast<int64_t>(s.na_fields));
    case SummaryKey::CHT_spread_max:
      return number(s.cht_spread_max);
    case SummaryKey::CHT_over_s:
      return s.cht_over_s ? number(*s.cht_over_s) : SummaryValue{};
    case SummaryKey::OIL_over_s:
      return s.oil_over_s ? number(*s.oil_over_s) : SummaryValue{};
    case SummaryKey::CHT_cool_max:
      return number(s.cht_cool_max);
    case SummaryKey::CHT_cool_at:
      return text(s.cht_cool_at);
    case SummaryKey::sweeps:
      return number(s.sweeps);
    case SummaryKey::gami_spread:
      return number(s.gami_spread);
    case SummaryKey::probes:
      return text(s.probes);
  }
  return {};
}

}  // namespace datmend
