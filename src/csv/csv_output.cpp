#include "csv/csv_output.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <utility>

#include "base/fatal_error.h"
#include "columns/column_names.h"
#include "csv/row_format.h"
#include "flight/flight_format.h"
#include "platform/platform.h"

namespace datmend {
namespace {

// Header lines are short and formatted once per flight.
__attribute__((format(printf, 2, 3))) void write_formatted(CsvOutput& csv, const char* format,
                                                           ...) {
  char line[MAX_LINE_BYTES];
  va_list args;
  va_start(args, format);
  const int length = std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (length <= 0) return;
  write_csv_line(csv,
                 std::string_view(line, std::min(static_cast<size_t>(length), sizeof line - 1)));
}

void write_column_names(CsvOutput& csv, uint16_t model, uint32_t flags) {
  std::string line = "\"TIME\"";
  for (const std::string& name : column_names(model, flags)) {
    line += ",\"";
    line += name;
    line += '"';
  }
  line += ",\n";
  write_csv_line(csv, line);
}

}  // namespace

void begin_file(CsvOutput& csv, const FileFacts& facts, const RunSettings& settings, OpSink& sink) {
  csv.facts = &facts;
  csv.settings = &settings;
  csv.stream.sink = &sink;
  csv.row_memo.length = 0;  // remembered fields follow the plan
}

void begin_flight(CsvOutput& csv, const FlightHeader& header) {
  open_csv_file(csv, header.flight_number);
  write_csv_header(csv, header);
}

void end_flight(CsvOutput& csv, int64_t start_time, int64_t last_row_time) {
  patch_duration(csv, start_time, last_row_time);
  finish_csv_file(csv);
}

void finish_after_error(CsvOutput& csv) { close_csv_file(csv); }

void open_csv_file(CsvOutput& csv, uint16_t flight_number) {
  close_csv_file(csv);
  csv.path = output_path(*csv.facts, flight_file_name(flight_number, csv.facts->no_suffix, ".CSV"));
  stream_open(csv.stream, csv.path, csv.settings->discard_output);
}

void write_csv_header(CsvOutput& csv, const FlightHeader& header) {
  const FileFacts& facts = *csv.facts;
  csv.flight_number = header.flight_number;
  // The memo belongs to the flight's rows.
  csv.row_memo.length = 0;
  if (!csv.stream.active) return;

  // Line 1: the local date of the conversion. A clock that no local calendar can show
  // (years beyond the system's range) gives zeros rather than a wrong date.
  const int64_t now = csv.settings->fixed_now ? *csv.settings->fixed_now : platform::current_time();
  const std::optional<platform::LocalTime> today = platform::calendar_to_local(now);
  write_formatted(csv, "\"EZSave     %02d/%02d/%02d\"\n", today ? today->month : 0,
                  today ? today->day : 0, today ? (today->year % 100 + 100) % 100 : 0);
  write_formatted(csv, "\"EDM-%4d V %3d J.P.Instruments  (C) 1998\"\n",
                  static_cast<int>(facts.model), static_cast<int>(facts.firmware));
  // The aircraft number goes out byte for byte, whatever it holds.
  write_csv_line(csv, "\"Aircraft Number ");
  write_csv_line(csv, facts.aircraft);
  write_csv_line(csv, "\"\n");
  write_formatted(csv, "\"Flight #%d %d/%d/%d %d:%d:%d\"\n", static_cast<int>(header.flight_number),
                  (header.date >> 5) & 0x0F, header.date & 0x1F, (header.date >> 9) & 0x7F,
                  (header.time >> 11) & 0x1F, (header.time >> 5) & 0x3F, 2 * (header.time & 0x1F));
  write_formatted(csv, "\"Eng Deg F     OAT Deg %s %s\"\n",
                  (header.unit_flags & OAT_FAHRENHEIT_FLAG) != 0 ? "F" : "C",
                  (header.flags & FUEL_FLOW_FLAG) != 0 ? "    F/F GPH" : "");

  const uint64_t line6_start = stream_position(csv.stream);
  csv.duration_pos = line6_start;
  write_formatted(csv, "\"Duration  0.00Hours   Interval %d seconds    \"\n",
                  static_cast<int>(header.interval));
  csv.duration_line_bytes = static_cast<uint32_t>(stream_position(csv.stream) - line6_start);

  write_column_names(csv, facts.model, header.flags);
}

void write_data_row(CsvOutput& csv, const FlightRow& row) {
  if (!csv.stream.active) return;
  char* out = stream_reserve(csv.stream, MAX_ROW_BYTES);
  char* end = format_data_row(csv.facts->row_plan, csv.row_memo, row.local, *row.sample, out);
  stream_commit(csv.stream, static_cast<size_t>(end - out));
}

void write_csv_line(CsvOutput& csv, std::string_view text) {
  if (!csv.stream.active) return;
  while (!text.empty()) {
    const size_t line_feed = text.find('\n');
    if (line_feed == std::string_view::npos) {
      stream_append(csv.stream, text);
      return;
    }
    stream_append(csv.stream, text.substr(0, line_feed));
    stream_append(csv.stream, "\r\n");
    text.remove_prefix(line_feed + 1);
  }
}

void patch_duration(CsvOutput& csv, int64_t start_time, int64_t last_row_time) {
  if (!csv.stream.active) return;
  // Every row first: a file that a failed write cuts short must not claim the whole
  // flight's duration.
  stream_flush(csv.stream);
  // A flight without rows hands over a time before its start: it keeps " 0.00".
  if (last_row_time >= start_time) {
    const uint64_t seconds =
        static_cast<uint64_t>(last_row_time) - static_cast<uint64_t>(start_time);
    char patch[MAX_LINE_BYTES];
    const int length = std::snprintf(patch, sizeof patch, "\"Duration %5.2f",
                                     static_cast<double>(seconds) / 3600.0);
    // Never past the line's closing quote; no flight lasts long enough to come near it.
    const size_t limit = csv.duration_line_bytes > 3 ? csv.duration_line_bytes - 3 : 0;
    if (length > 0) {
      const size_t count = std::min({static_cast<size_t>(length), sizeof patch - 1, limit});
      stream_overwrite(csv.stream, csv.duration_pos, std::string_view(patch, count));
    }
  }
}

void finish_csv_file(CsvOutput& csv) { stream_finish(csv.stream); }

void close_csv_file(CsvOutput& csv) { stream_close(csv.stream); }

}  // namespace datmend
