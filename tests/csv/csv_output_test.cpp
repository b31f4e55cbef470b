#include "csv/csv_output.h"

#ifndef _WIN32
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "flight/local_clock.h"
#include "flight/packed_time.h"
#include "platform/platform.h"
#include "support/fatal_message.h"
#include "support/temp_dir.h"
#include "support/time_zones.h"

namespace datmend {
namespace {

constexpr uint16_t kSingle = 830;
// Bits 0, 2-7, 11-16, 20, 25 and 27: E1-E6, C1-C6, OIL, DIF, OAT, BAT, FF, USD, MARK.
constexpr uint32_t kExampleFlags = 0x0A11F8FD;
// 2024-03-05 10:00:00 UTC, the conversion date of line 1.
constexpr int64_t kNow = 1709632800;
constexpr const char* kLine1 = "\"EZSave     03/05/24\"\r\n";

// Packs a date word as the expected text reads it back: year field from bit 9, month in bits 5 to
// 8, day in bits 0 to 4; date_word(24, 5, 11) is 12288 | 160 | 11 = 12459 and prints "5/11/24".
constexpr uint16_t date_word(int year_field, int month, int day) {
  return static_cast<uint16_t>((year_field << 9) | (month << 5) | day);
}
// Packs a time word: hour from bit 11, minute in bits 5 to 10, seconds halved in bits 0 to 4, so
// an odd second is lost; time_word(9, 5, 0) is 18432 | 160 = 18592 and prints "9:5:0".
constexpr uint16_t time_word(int hour, int minute, int second) {
  return static_cast<uint16_t>((hour << 11) | (minute << 5) | (second / 2));
}

// Marks a slot not available: byte slot / 8, bit slot % 8, so slot 13 sets bit 5 of byte 1 and its
// column prints "NA".
void set_na(SampleRecord& sample, int slot) {
  sample.na_bits[slot / 8] |= static_cast<uint8_t>(1 << (slot % 8));
}

// A writer for flights of a data file "IN.DAT" in a fresh directory, with line 1 fixed to
// kNow and the local time zone UTC.
class CsvOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // With the local zone at UTC, local row times equal the header's clock and kLine1 holds on any
    // host.
    testing::set_time_zone("UTC0");
    state_.input_path = dir_.file("IN.DAT");
    state_.config.model = kSingle;
    state_.config.firmware_version = 310;
    state_.config.feature_flags = kExampleFlags;
    state_.aircraft_number = "N12345";
    settings_.fixed_now = kNow;
    // File operations are carried out at once, as on one thread.
    sink_.writer = &writer_;
  }
  // Closing here ends a flight that a failed assertion left open; on an output with no open file
  // it does nothing, as NothingHappensWithoutAnOpenFile shows.
  void TearDown() override { close_csv_file(csv_); }

  // Flight 7 starting 9:05:00 at a 6-second interval; unit_flags 0x20 makes the header say "OAT
  // Deg F" where a value without that bit gives "OAT Deg C", and kExampleFlags carries bit 27,
  // which adds "F/F GPH".
  static FlightHeader example_header() {
    FlightHeader header;
    header.flight_number = 7;
    header.flags = kExampleFlags;
    header.unit_flags = 0x20;
    header.interval = 6;
    header.date = date_word(24, 5, 11);
    header.time = time_word(9, 5, 0);
    return header;
  }

  // Calendar seconds of the header's packed date and time; write_flight times row n at this plus n
  // times the interval.
  static int64_t start_of(const FlightHeader& header) {
    return packed_to_time(header.time, header.date).value();
  }

  // Writes a whole flight the way the conversion loop drives the output: rows at the start
  // time plus n x interval, then the patch with the last row's time, then the close.
  std::string write_flight(const FlightHeader& header, const std::vector<SampleRecord>& rows) {
    return write_flight_with(csv_, header, rows);
  }
  std::string write_flight_with(CsvOutput& csv, const FlightHeader& header,
                                const std::vector<SampleRecord>& rows) {
    begin(csv);
    open_csv_file(csv, header.flight_number);
    write_csv_header(csv, header);
    int64_t row_time = start_of(header);
    for (const SampleRecord& sample : rows) {
      write_data_row(csv, row_at(row_time, sample));
      row_time += header.interval;
    }
    // row_time has already stepped one interval past the last row, hence the subtraction; with no
    // rows the end falls one interval before the start, and DurationLine's no-row cases show the
    // line still reads 0.00.
    patch_duration(csv, start_of(header), row_time - header.interval);
    close_csv_file(csv);
    // The file is read back under the name csv_name forms, beside IN.DAT in dir_.
    return dir_.read(csv_name(header.flight_number));
  }

  // The data file begins, with the facts of state_ and options_.
  void begin(CsvOutput& csv) {
    // Facts are rebuilt on every begin, so what a test changes in state_ or options_ between
    // flights (model, aircraft number, input path, no_suffix) reaches the next file.
    build_file_facts(facts_, state_, options_);
    begin_file(csv, facts_, settings_, sink_);
  }

  // The row at `time`, with its local time of day as the flight reader gives it.
  static FlightRow row_at(int64_t time, const SampleRecord& sample) {
    // row.sample only points at the caller's sample, so that sample must still exist when
    // write_data_row runs; every caller passes the row on at once.
    FlightRow row;
    row.time = time;
    row.sample = &sample;
    LocalClock clock;
    // local_time_of_day fills row.local; a time it cannot convert fails the test here.
    EXPECT_TRUE(local_time_of_day(clock, time, &row.local)) << time;
    return row;
  }

  std::string csv_name(uint16_t flight_number) const {
    // F, then the flight number zero-padded to five digits, then "-MEND" unless no_suffix: flight
    // 7 gives "F00007-MEND.CSV", 15 characters, well inside the 32-byte buffer.
    char name[32];
    std::snprintf(name, sizeof name, "F%05u%s.CSV", static_cast<unsigned>(flight_number),
                  options_.no_suffix ? "" : "-MEND");
    return name;
  }

  testing::TempDir dir_;
  FileState state_;
  Options options_;
  FileFacts facts_;
  RunSettings settings_;
  FileWriter writer_;
  OpSink sink_;
  // One CsvOutput serves every flight and case of a test, as its buffer serves a whole run;
  // SecondFlightStartsClean depends on that reuse.
  CsvOutput csv_;

 private:
  testing::ScopedTimeZone zone_;
};

// The two samples of the worked example: the second differs in C6, OAT and the mark slot.
std::vector<SampleRecord> example_samples() {
  // Slots as the expected rows show them: 0 to 5 are E1 to E6, 8 to 13 are C1 to C6, 15 is OIL, 21
  // OAT, 20 BAT, 23 FF and 22 USD; dif[0] is DIF and slot 16 the mark. BAT, FF and USD hold
  // tenths, so 142 prints 14.2 and 120 prints 12.
  SampleRecord first;
  const int egt[] = {935, 942, 951, 930, 945, 958};
  for (int i = 0; i < 6; ++i) first.values[i] = static_cast<int16_t>(egt[i]);
  const int cht[] = {350, 362, 371, 340, 355};
  for (int i = 0; i < 5; ++i) first.values[8 + i] = static_cast<int16_t>(cht[i]);
  set_na(first, 13);
  first.values[15] = 185;
  first.dif[0] = 28;
  first.values[21] = 15;
  first.values[20] = 142;
  first.values[23] = 95;
  first.values[22] = 120;
  // A mark of 0 leaves the last field empty; the second sample's 2 prints "S".
  first.values[16] = 0;
  SampleRecord second = first;
  // Clearing the bits lets C6 print the 368 set next instead of "NA".
  second.na_bits = {};
  second.values[13] = 368;
  second.values[21] = -7;
  second.values[16] = 2;
  return {first, second};
}

// Two rows 6 s apart last 6 / 3600 = 0.0017 hours, which the patch prints as 0.00; the name row
// lists the columns of the header flags, and each row gives one field per name, MARK last.
TEST_F(CsvOutputTest, WorkedExampleWholeFile) {
  const std::string file = write_flight(example_header(), example_samples());
  EXPECT_EQ(file, std::string(kLine1) +
                      "\"EDM- 830 V 310 J.P.Instruments  (C) 1998\"\r\n"
                      "\"Aircraft Number N12345\"\r\n"
                      "\"Flight #7 5/11/24 9:5:0\"\r\n"
                      "\"Eng Deg F     OAT Deg F     F/F GPH\"\r\n"
                      "\"Duration  0.00Hours   Interval 6 seconds    \"\r\n"
                      "\"TIME\",\"E1\",\"E2\",\"E3\",\"E4\",\"E5\",\"E6\",\"C1\",\"C2\",\"C3\","
                      "\"C4\",\"C5\",\"C6\",\"OIL\",\"DIF\",\"OAT\",\"BAT\",\"FF\",\"USD\","
                      "\"MARK\",\r\n"
                      "\"9:5:0\",935,942,951,930,945,958,350,362,371,340,355,\"NA\",185,28,15,"
                      "14.2,9.5,12,\r\n"
                      "\"9:5:6\",935,942,951,930,945,958,350,362,371,340,355,368,185,28,-7,"
                      "14.2,9.5,12,\"S\"\r\n");
  // path holds the full path beside the input, not just the name.
  EXPECT_EQ(csv_.path, dir_.file("F00007-MEND.CSV"));
}

TEST_F(CsvOutputTest, TwinWithEveryColumn) {
  state_.config.model = 760;
  state_.config.firmware_version = 152;
  state_.config.feature_flags = 0xFFFFFFFF;
  FlightHeader header = example_header();
  header.flags = 0xFFFFFFFF;
  SampleRecord sample;
  for (int s = 0; s < VALUE_SLOTS; ++s) {
    // Each slot holds 1000 + 10s + s % 10, which grows with s, so a printed value names its slot:
    // 1244 can only be slot 24, and tenths columns show slot 23's 1233 as 123.3.
    sample.values[s] = static_cast<int16_t>(1000 + 10 * s + s % 10);
  }
  // dif[0] feeds LDIF and dif[1] RDIF; the int16 minimum prints whole as -32768.
  sample.dif = {-32768, 77};
  const std::string file = write_flight(header, {sample});
  EXPECT_EQ(file,
            std::string(kLine1) +
                "\"EDM- 760 V 152 J.P.Instruments  (C) 1998\"\r\n"
                "\"Aircraft Number N12345\"\r\n"
                "\"Flight #7 5/11/24 9:5:0\"\r\n"
                "\"Eng Deg F     OAT Deg F     F/F GPH\"\r\n"
                "\"Duration  0.00Hours   Interval 6 seconds    \"\r\n"
                "\"TIME\",\"LE1\",\"LE2\",\"LE3\",\"LE4\",\"LE5\",\"LE6\",\"LE7\",\"LE8\",\"LE9\","
                "\"LC1\",\"LC2\",\"LC3\",\"LC4\",\"LC5\",\"LC6\",\"LC7\",\"LC8\",\"LC9\",\"LT1\","
                "\"LT2\",\"LOIL\",\"LDIF\",\"LCLD\",\"LCDT\",\"LIAT\",\"LFF\",\"LUSD\",\"RE1\","
                "\"RE2\",\"RE3\",\"RE4\",\"RE5\",\"RE6\",\"RE7\",\"RE8\",\"RE9\",\"RC1\",\"RC2\","
                "\"RC3\",\"RC4\",\"RC5\",\"RC6\",\"RC7\",\"RC8\",\"RC9\",\"RT1\",\"RT2\",\"ROIL\","
                "\"RDIF\",\"RCLD\",\"OAT\",\"RCDT\",\"RIAT\",\"RFF\",\"RUSD\",\"BAT\",\"RPM\","
                "\"MAP\",\"HP\",\"MARK\",\r\n"
                // The second engine's E7-E9 and C7-C9 have no slot: "NA".
                "\"9:5:0\",1000,1011,1022,1033,1044,1055,1244,1255,1266,1088,1099,1100,1111,"
                "1122,1133,1277,1288,1299,1066,1077,1155,-32768,1144,1188,1199,123.3,122.2,1244,"
                "1255,1266,1277,1288,1299,\"NA\",\"NA\",\"NA\",1322,1333,1344,1355,1366,1377,"
                "\"NA\",\"NA\",\"NA\",1300,1311,1399,77,1388,1211,1422,1433,147.7,146.6,120,1411,"
                "140,1300,\"S\"\r\n");
}

TEST_F(CsvOutputTest, HeaderLines) {
  struct Case {
    const char* label;
    uint16_t model;
    uint16_t version;
    std::optional<std::string> aircraft;  // empty: as with no "$U" record
    uint16_t flight_number;
    uint16_t unit_flags;
    uint32_t flags;
    uint16_t interval;
    uint16_t date;
    uint16_t time;
    const char* expected;  // lines 2 to 7
  };
  const Case cases[] = {
      {"3-digit model, 2-digit version, no $U, degrees C, no fuel flow", 700, 42, std::nullopt, 1,
       0, 0, 6, date_word(24, 1, 2), time_word(0, 0, 0),
       "\"EDM- 700 V  42 J.P.Instruments  (C) 1998\"\r\n"
       "\"Aircraft Number \"\r\n"
       "\"Flight #1 1/2/24 0:0:0\"\r\n"
       "\"Eng Deg F     OAT Deg C \"\r\n"
       "\"Duration  0.00Hours   Interval 6 seconds    \"\r\n"
       "\"TIME\",\r\n"},
      {"4- and 5-digit numbers printed whole, fuel flow bit alone", 9999, 65535, "N1", 65535, 0x20,
       0x08000000, 512, date_word(127, 12, 31), time_word(23, 59, 58),
       "\"EDM-9999 V 65535 J.P.Instruments  (C) 1998\"\r\n"
       "\"Aircraft Number N1\"\r\n"
       "\"Flight #65535 12/31/127 23:59:58\"\r\n"
       "\"Eng Deg F     OAT Deg F     F/F GPH\"\r\n"
       "\"Duration  0.00Hours   Interval 512 seconds    \"\r\n"
       "\"TIME\",\"FF\",\"USD\",\r\n"},
      {"stored fields unchecked: month 15, year 5, hour 31, minute 63, seconds 62", 1, 0, "", 0,
       0xFFDF, 0xF7FFFFFF, 2, date_word(5, 15, 0), time_word(31, 63, 62),
       "\"EDM-   1 V   0 J.P.Instruments  (C) 1998\"\r\n"
       "\"Aircraft Number \"\r\n"
       "\"Flight #0 15/0/5 31:63:62\"\r\n"
       "\"Eng Deg F     OAT Deg C \"\r\n"
       "\"Duration  0.00Hours   Interval 2 seconds    \"\r\n"
       "\"TIME\",\"E1\",\"E2\",\"E3\",\"E4\",\"E5\",\"E6\",\"E7\",\"E8\",\"E9\",\"C1\",\"C2\","
       "\"C3\",\"C4\",\"C5\",\"C6\",\"C7\",\"C8\",\"C9\",\"T1\",\"T2\",\"OIL\",\"DIF\",\"CLD\","
       "\"OAT\",\"CDT\",\"IAT\",\"BAT\",\"RPM\",\"MAP\",\"MARK\",\r\n"},
  };
  for (const Case& c : cases) {
    state_.config.model = c.model;
    state_.config.firmware_version = c.version;
    state_.aircraft_number = c.aircraft.value_or("");
    FlightHeader header;
    header.flight_number = c.flight_number;
    header.flags = c.flags;
    header.unit_flags = c.unit_flags;
    header.interval = c.interval;
    header.date = c.date;
    header.time = c.time;
    begin(csv_);
    open_csv_file(csv_, header.flight_number);
    write_csv_header(csv_, header);
    close_csv_file(csv_);
    EXPECT_EQ(dir_.read(csv_name(header.flight_number)), std::string(kLine1) + c.expected)
        << c.label;
  }
}

// Line 1 as it reads at `calendar_time` in the local zone.
std::string line_one_at(int64_t calendar_time) {
  // The expected line comes from the platform's own conversion, so the check holds in any zone.
  const platform::LocalTime local = platform::calendar_to_local(calendar_time).value();
  char line[64];
  std::snprintf(line, sizeof line, "\"EZSave     %02d/%02d/%02d\"\r\n", local.month, local.day,
                local.year % 100);
  return line;
}

TEST_F(CsvOutputTest, LineOneShowsTheCurrentLocalDate) {
  testing::set_time_zone(testing::NEW_YORK_TZ);
  // With fixed_now cleared, begin_file takes the clock itself, so the expected line is bracketed
  // by readings taken before and after.
  settings_.fixed_now.reset();
  const std::string before = line_one_at(platform::current_time());
  begin(csv_);
  open_csv_file(csv_, 1);
  write_csv_header(csv_, example_header());
  close_csv_file(csv_);
  const std::string after = line_one_at(platform::current_time());
  // The date may change while the test runs.
  const std::string line = dir_.read("F00001-MEND.CSV").substr(0, before.size());
  EXPECT_TRUE(line == before || line == after) << line;
}

TEST_F(CsvOutputTest, LineOneFollowsTheTimeZone) {
  // 2024-03-05 03:00 UTC is still the 4th in New York.
  testing::set_time_zone(testing::NEW_YORK_TZ);
  settings_.fixed_now = kNow - 7 * 3600;
  begin(csv_);
  open_csv_file(csv_, 1);
  write_csv_header(csv_, example_header());
  close_csv_file(csv_);
  EXPECT_EQ(dir_.read("F00001-MEND.CSV").substr(0, 23), "\"EZSave     03/04/24\"\r\n");
}

TEST_F(CsvOutputTest, LineOneYearIsTwoDigits) {
  struct Case {
    int64_t now;
    const char* expected;
  };
  // Only the last two digits of the year print, so a century boundary gives 00 on either side; a
  // time too large to convert prints zeros in every field.
  const Case cases[] = {
      {946684799, "\"EZSave     12/31/99\"\r\n"},      // 1999-12-31 23:59:59
      {946684800, "\"EZSave     01/01/00\"\r\n"},      // 2000-01-01
      {4102444800, "\"EZSave     01/01/00\"\r\n"},     // 2100-01-01
      {-148287600, "\"EZSave     04/20/65\"\r\n"},     // 1965-04-20 17:00
      {INT64_MAX / 2, "\"EZSave     00/00/00\"\r\n"},  // no calendar shows it
  };
  for (const Case& c : cases) {
    // Negative times are skipped where LOCAL_TIME_BEFORE_1970 is false.
    if (c.now < 0 && !testing::LOCAL_TIME_BEFORE_1970) continue;
    settings_.fixed_now = c.now;
    begin(csv_);
    open_csv_file(csv_, 1);
    write_csv_header(csv_, example_header());
    close_csv_file(csv_);
    EXPECT_EQ(dir_.read("F00001-MEND.CSV").substr(0, 23), c.expected) << c.now;
  }
}

TEST_F(CsvOutputTest, AircraftNumberWrittenUnescapedWithLineFeedAsCrLf) {
  // A comma, a quote and a line feed: the first two are written as they are inside the quoted
  // field, and the line feed becomes CR LF.
  state_.aircraft_number = "N1,\"2\n3";
  const std::string file = write_flight(example_header(), {});
  const std::string lines_1_to_5 = std::string(kLine1) +
                                   "\"EDM- 830 V 310 J.P.Instruments  (C) 1998\"\r\n"
                                   "\"Aircraft Number N1,\"2\r\n3\"\r\n"
                                   "\"Flight #7 5/11/24 9:5:0\"\r\n"
                                   "\"Eng Deg F     OAT Deg F     F/F GPH\"\r\n";
  EXPECT_EQ(file.substr(0, lines_1_to_5.size()), lines_1_to_5);
  // duration_pos counts every byte of lines 1 to 5, the CR bytes included.
  EXPECT_EQ(static_cast<size_t>(csv_.duration_pos), lines_1_to_5.size());
  EXPECT_EQ(file.substr(lines_1_to_5.size(), 16), "\"Duration  0.00H");
}

TEST_F(CsvOutputTest, DurationLine) {
  struct Case {
    const char* label;
    uint16_t interval;
    int rows;
    const char* expected;  // line 6
  };
  // The duration is the last row's time minus the start. 600 × 6 = 3600 s is 1.00 hours, and one
  // 30-second gap is 0.0083 hours, shown as 0.01. 720 × 500 = 360000 s is 100 hours, whose six
  // characters run over the H, so the line keeps its length.
  const Case cases[] = {
      {"601 rows at 6 s are one hour", 6, 601, "\"Duration  1.00Hours   Interval 6 seconds    \""},
      {"one row lasts nothing", 6, 1, "\"Duration  0.00Hours   Interval 6 seconds    \""},
      {"no rows: never below zero", 6, 0, "\"Duration  0.00Hours   Interval 6 seconds    \""},
      {"no rows at the longest interval", 512, 0,
       "\"Duration  0.00Hours   Interval 512 seconds    \""},
      {"721 rows at 500 s are 100 hours and overwrite the H", 500, 721,
       "\"Duration 100.00ours   Interval 500 seconds    \""},
      {"30 seconds round to 0.01", 30, 2, "\"Duration  0.01Hours   Interval 30 seconds    \""},
  };
  // With no flags the name row is only "TIME", so only the shape of the lines matters here.
  state_.config.feature_flags = 0;
  for (const Case& c : cases) {
    FlightHeader header = example_header();
    header.flags = 0;
    header.interval = c.interval;
    // Default samples: only the row count and the interval decide the duration.
    const std::string file = write_flight(header, std::vector<SampleRecord>(c.rows));
    const size_t pos = static_cast<size_t>(csv_.duration_pos);
    EXPECT_EQ(file.substr(pos, file.find('\r', pos) - pos), c.expected) << c.label;
    // Nothing else moved: the name row follows, then every row.
    const size_t name_row = file.find("\"TIME\",\r\n", pos);
    EXPECT_EQ(name_row, pos + std::string(c.expected).size() + 2) << c.label;
    size_t row_count = 0;
    // Counting CR LF from the name row finds its own plus one per data row, hence rows + 1.
    for (size_t at = name_row; (at = file.find("\r\n", at)) != std::string::npos; at += 2) {
      ++row_count;
    }
    EXPECT_EQ(row_count, static_cast<size_t>(c.rows) + 1) << c.label;
  }
}

TEST_F(CsvOutputTest, DurationPatchedAfterTheBufferWasWrittenOut) {
  // Enough rows that line 6 is long on disk when the flight ends: the patch then goes to
  // the file instead of the buffer, with the same result.
  state_.config.model = 760;
  state_.config.feature_flags = 0xFFFFFFFF;
  FlightHeader header = example_header();
  header.flags = 0xFFFFFFFF;
  header.interval = 2;
  SampleRecord sample;
  // Every value is negative and four digits wide, making rows long; slot 16 is nonzero, so each
  // row ends in "S".
  for (int s = 0; s < VALUE_SLOTS; ++s) sample.values[s] = static_cast<int16_t>(-1234 - s);
  const std::vector<SampleRecord> rows(1801, sample);
  const std::string file = write_flight(header, rows);
  ASSERT_GT(file.size(), 2 * CSV_BUFFER_BYTES);
  const size_t pos = static_cast<size_t>(csv_.duration_pos);
  EXPECT_EQ(file.substr(pos, 48), "\"Duration  1.00Hours   Interval 2 seconds    \"\r\n");
  // The last row is intact and ends the file.
  const std::string tail = "\"10:5:0\",-1234,-1235,";
  // 1800 × 2 s after 9:05:00 is 10:05:00, the time the last row must carry.
  EXPECT_NE(file.rfind(tail), std::string::npos);
  EXPECT_EQ(file.substr(file.size() - 6), ",\"S\"\r\n");
  size_t rows_seen = 0;
  for (size_t at = file.find("\"TIME\""); (at = file.find("\r\n", at)) != std::string::npos;
       at += 2) {
    ++rows_seen;
  }
  EXPECT_EQ(rows_seen, rows.size() + 1);
}

TEST_F(CsvOutputTest, NameRowFollowsHeaderFlagsAndDataRowsTheFileFlags) {
  // File flags decide the data fields and header flags the names: here the row carries E1 and BAT
  // values while the name row has none.
  state_.config.feature_flags = (1u << 11) | (1u << 0);  // E1, BAT and the mark field
  FlightHeader header = example_header();
  header.flags = 0;  // no names at all
  SampleRecord sample;
  sample.values[0] = 1400;
  sample.values[20] = 139;
  sample.values[16] = 0;
  std::string file = write_flight(header, {sample});
  EXPECT_EQ(file.substr(file.find("\"TIME\"")), "\"TIME\",\r\n\"9:5:0\",1400,13.9,\r\n");

  state_.config.feature_flags = 0;
  // Swapped: the names appear, but the row holds only its time and the mark, which prints "S" for
  // 1.
  header.flags = (1u << 11) | (1u << 0);
  sample.values[16] = 1;
  file = write_flight(header, {sample});
  EXPECT_EQ(file.substr(file.find("\"TIME\"")),
            "\"TIME\",\"E1\",\"BAT\",\"MARK\",\r\n\"9:5:0\",\"S\"\r\n");
}

// As the cases show, the output lands in the input's directory: everything up to the last '/' or
// '\\', or a drive's ':', is kept, and a dot in a directory name is left alone.
TEST_F(CsvOutputTest, FileNameBesideTheInput) {
  struct Case {
    std::string input_path;
    uint16_t flight_number;
    bool no_suffix;
    std::string expected;
  };
  const Case cases[] = {
      {"IN.DAT", 7, false, "F00007-MEND.CSV"},
      {"IN.DAT", 7, true, "F00007.CSV"},
      {"C:\\data\\IN.JPI", 65535, false, "C:\\data\\F65535-MEND.CSV"},
      {"d:x.dat", 0, true, "d:F00000.CSV"},
      {"dir.v2/sub/in", 12, false, "dir.v2/sub/F00012-MEND.CSV"},
      {"/abs/path/IN.DAT", 65535, true, "/abs/path/F65535.CSV"},
  };
  // Discarding output forms the path and touches nothing.
  settings_.discard_output = true;
  for (const Case& c : cases) {
    state_.input_path = c.input_path;
    options_.no_suffix = c.no_suffix;
    begin(csv_);
    open_csv_file(csv_, c.flight_number);
    EXPECT_EQ(csv_.path, c.expected) << c.input_path;
    close_csv_file(csv_);
  }
}

TEST_F(CsvOutputTest, DiscardedOutputCreatesNothing) {
  settings_.discard_output = true;
  // 5000 rows per flight, more than CSV_BUFFER_BYTES as FlightCutShortKeepsWhatWasWritten shows
  // for rows of this length, still leave the directory empty.
  const std::vector<SampleRecord> rows(5000, example_samples()[1]);
  for (uint16_t flight : {1, 2}) {
    FlightHeader header = example_header();
    header.flight_number = flight;
    begin(csv_);
    open_csv_file(csv_, flight);
    write_csv_header(csv_, header);
    int64_t row_time = start_of(header);
    for (const SampleRecord& sample : rows) {
      write_data_row(csv_, row_at(row_time, sample));
      row_time += header.interval;
    }
    patch_duration(csv_, start_of(header), row_time - header.interval);
    close_csv_file(csv_);
  }
  EXPECT_TRUE(dir_.list().empty());
}

TEST_F(CsvOutputTest, ExistingFileIsReplaced) {
  // A 100000-byte file of 'x' sits under the output name; no 'x' survives, so the new file is cut
  // to its own length rather than written over the old one.
  dir_.write("F00007-MEND.CSV", std::string(100000, 'x'));
  const std::string file = write_flight(example_header(), example_samples());
  EXPECT_EQ(file.substr(0, 23), kLine1);
  EXPECT_EQ(file.find('x'), std::string::npos);
  EXPECT_EQ(file.substr(file.size() - 6), ",\"S\"\r\n");
}

TEST_F(CsvOutputTest, SecondFlightStartsClean) {
  // The buffer serves the whole run: a long flight followed by a short one leaves nothing
  // of the first in the second.
  CsvOutput fresh;
  // A fresh output gives the expected bytes of flight 8 before csv_ has written anything.
  FlightHeader header = example_header();
  header.flight_number = 8;
  const std::string expected = write_flight_with(fresh, header, example_samples());

  const std::vector<SampleRecord> long_flight(5000, example_samples()[0]);
  // A flight larger than the buffer goes first, then flight 8 again through the same csv_, which
  // must match byte for byte.
  const std::string first = write_flight(example_header(), long_flight);
  EXPECT_GT(first.size(), CSV_BUFFER_BYTES);
  EXPECT_EQ(write_flight(header, example_samples()), expected);
}

TEST_F(CsvOutputTest, FlightCutShortKeepsWhatWasWritten) {
  // The end of a run with an error: no patch, only the close.
  begin(csv_);
  open_csv_file(csv_, 7);
  write_csv_header(csv_, example_header());
  const SampleRecord sample = example_samples()[0];
  const int64_t start = start_of(example_header());
  const int rows = 5000;
  for (int i = 0; i < rows; ++i) write_data_row(csv_, row_at(start + 6 * i, sample));
  close_csv_file(csv_);
  const std::string cut = dir_.read("F00007-MEND.CSV");
  ASSERT_GT(cut.size(), CSV_BUFFER_BYTES);
  const size_t pos = static_cast<size_t>(csv_.duration_pos);
  EXPECT_EQ(cut.substr(pos, 20), "\"Duration  0.00Hours");
  const size_t first_row = cut.find("\"9:5:0\"");
  ASSERT_NE(first_row, std::string::npos);
  size_t row_count = 0;
  for (size_t at = first_row; (at = cut.find("\r\n", at)) != std::string::npos; at += 2) {
    ++row_count;
  }
  EXPECT_EQ(row_count, static_cast<size_t>(rows));
  // Row 4999 at 9:05:00 + 29994 s ends the file.
  const std::string last_row =
      "\"17:24:54\",935,942,951,930,945,958,350,362,371,340,355,\"NA\",185,28,15,14.2,9.5,12,"
      "\r\n";
  // 4999 × 6 = 29994 s is 8:19:54, which added to 9:05:00 gives 17:24:54; the first sample's C6
  // prints "NA" and its mark of 0 leaves the last field empty.
  EXPECT_EQ(cut.substr(cut.size() - last_row.size()), last_row);
}

TEST_F(CsvOutputTest, NothingHappensWithoutAnOpenFile) {
  // Without begin and open_csv_file there is no open file: the line, the row, the patch and the
  // close are all ignored and create nothing.
  write_csv_line(csv_, "text\n");
  // The temporary SampleRecord lives until the statement ends, so the row's pointer is still valid
  // inside write_data_row.
  write_data_row(csv_, row_at(0, SampleRecord{}));
  patch_duration(csv_, start_of(example_header()), 0);
  close_csv_file(csv_);
  EXPECT_TRUE(dir_.list().empty());
}

TEST_F(CsvOutputTest, PathTheSystemRefusesIsFatal) {
  // IN.DAT exists as a regular file, so "IN.DAT/" used as a directory fails with "Not a
  // directory".
  dir_.write("IN.DAT", std::string("data"));
  struct Case {
    std::string directory;
    std::string error_text;
  };
  const Case cases[] = {
      {dir_.file("missing/"), "No such file or directory"},
#ifndef _WIN32
      {dir_.file(std::string(300, 'd') + "/"), "File name too long"},
      {dir_.file("IN.DAT/"), "Not a directory"},
#endif
  };
  for (const Case& c : cases) {
    state_.input_path = c.directory + "IN.DAT";
    begin(csv_);
    // The fatal message names the full output path, then the system's error text on its own line.
    EXPECT_EQ(testing::fatal_message([&] { open_csv_file(csv_, 7); }),
              "Unable to open output file " + c.directory + "F00007-MEND.CSV:\n" + c.error_text);
    // A failed open leaves no active stream behind.
    EXPECT_FALSE(csv_.stream.active);
  }
}

#ifndef _WIN32
TEST_F(CsvOutputTest, FailedWriteIsFatal) {
  // A full device stands in for a full disk: the first write out of the buffer fails,
  // whether it comes from a full buffer or from the flight's end.
  for (const int rows : {20000, 2}) {
    begin(csv_);
    open_csv_file(csv_, 7);
    // The opened output file is swapped for /dev/full, where every write fails with no space left
    // on the device.
    ASSERT_EQ(platform::create_for_writing("/dev/full", &writer_.files[CSV_FILE]), 0);
    ASSERT_TRUE(writer_.files[CSV_FILE].is_open());
    const FlightHeader header = example_header();
    EXPECT_EQ(testing::fatal_message([&] {
                write_csv_header(csv_, header);
                for (int i = 0; i < rows; ++i) {
                  write_data_row(csv_, row_at(start_of(header), example_samples()[0]));
                }
                patch_duration(csv_, start_of(header), start_of(header));
              }),
              "Error writing output file.\nNo space left on device")
        << rows;
    // The close on the way out reports nothing more.
    EXPECT_NO_THROW(close_csv_file(csv_));
    // The failure leaves no active stream.
    EXPECT_FALSE(csv_.stream.active);
  }
}

TEST_F(CsvOutputTest, FailedCloseAtTheFlightsEndIsFatal) {
  begin(csv_);
  const FlightHeader header = example_header();
  begin_flight(csv_, header);
  // Flushes the header lines out of the buffer before the descriptor is closed underneath.
  stream_flush(csv_.stream);
  // Closed behind the writer's back, the file's own close fails, as a close does on a
  // system that reports a failed write only then. A flight without rows has no patch to
  // write before the close.
  ASSERT_EQ(::close(static_cast<int>(writer_.files[CSV_FILE].handle())), 0);
  // An end one interval before the start is what write_flight passes for a flight with no rows.
  EXPECT_EQ(testing::fatal_message(
                [&] { end_flight(csv_, start_of(header), start_of(header) - header.interval); }),
            "Error writing output file.\nBad file descriptor");
  // After the failed close the writer no longer counts the file as open, so close_csv_file has
  // nothing left to close.
  EXPECT_FALSE(writer_.files[CSV_FILE].is_open());
  EXPECT_NO_THROW(close_csv_file(csv_));
}
#endif

}  // namespace
}  // namespace datmend
