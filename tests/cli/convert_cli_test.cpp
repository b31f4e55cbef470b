// The conversion end to end: the real program on data files made by the test-data builder,
// with the whole standard output, the exit status and every CSV file left behind compared.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <map>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "support/cli_runner.h"
#include "support/data_builder.h"
#include "support/temp_dir.h"
#include "support/time_zones.h"

namespace datmend {
namespace {

using testdata::ChecksumForm;
using testdata::DataFileSpec;
using testdata::FlightSpec;
using testdata::RecordSpec;
using testing::CliOptions;
using testing::CliResult;
using testing::sorted;
using testing::TempDir;

// The data file's name inside the temporary folder. convert passes it as the last argument, and
// the program prints it on standard output before any message, which path_line expects.
constexpr const char* DAT = "FLIGHTS.DAT";

// Sets bit n for each number given, so bits({0, 2}) is 5. A repeated number sets the same bit
// again. Each number must be below 32 for the shift to be defined.
uint32_t bits(std::initializer_list<int> numbers) {
  uint32_t flags = 0;
  for (int n : numbers) flags |= 1u << n;
  return flags;
}

// E1 to E4, C1 to C4 (four cylinders) and DIF.
const uint32_t BASIC_FLAGS = bits({2, 3, 4, 5, 11, 12, 13, 14});
// The basic file's column line: TIME, E1 to E4, C1 to C4 and DIF, each followed by a comma, so the
// line ends in one.
constexpr const char* BASIC_NAMES =
    "\"TIME\",\"E1\",\"E2\",\"E3\",\"E4\",\"C1\",\"C2\",\"C3\",\"C4\",\"DIF\",";

// Lines joined, each ended by CR LF as in every CSV file.
std::string crlf(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Lines 1 to 6 of a CSV file of the builder's default file: model 700, version 300,
// aircraft N12345, OAT in degrees F. Line 1 as read_csv leaves it.
std::string header_block(const std::string& flight, const std::string& duration, int interval,
                         bool fuel_flow = false) {
  return crlf(
      {"\"EZSave     MM/DD/YY\"", "\"EDM- 700 V 300 J.P.Instruments  (C) 1998\"",
       "\"Aircraft Number N12345\"", "\"" + flight + "\"",
       fuel_flow ? "\"Eng Deg F     OAT Deg F     F/F GPH\"" : "\"Eng Deg F     OAT Deg F \"",
       "\"Duration " + duration + "Hours   Interval " + std::to_string(interval) +
           " seconds    \""});
}

// Writes the data file into `dir` and runs the program on it there, under UTC unless a zone
// is given.
CliResult convert(const TempDir& dir, const std::vector<uint8_t>& bytes,
                  std::vector<std::string> switches = {}, const std::string& tz = "UTC0") {
  // The data file is rewritten on each call, and its name goes after any switches such as "-f2" or
  // "-s".
  dir.write(DAT, bytes);
  switches.push_back(DAT);
  CliOptions options;
  options.working_dir = dir.path();
  // "UTC0" names UTC with no daylight time, so row times print as packed. The daylight tests pass
  // a zone of their own here.
  options.env = {{"TZ", tz}};
  return testing::run_datmend(switches, options);
}

CliResult convert(const TempDir& dir, const DataFileSpec& input,
                  std::vector<std::string> switches = {}, const std::string& tz = "UTC0") {
  // The spec is built to bytes here. Tests that must edit the bytes themselves build them and call
  // the other overload.
  return convert(dir, testdata::build_bytes(input), std::move(switches), tz);
}

std::string path_line() { return testing::stdout_text(std::string(DAT) + "\n"); }

// A CSV file with the date of line 1, the day of the run, checked and replaced by MM/DD/YY.
std::string read_csv(const TempDir& dir, const std::string& name) {
  // A missing file or a bad date line both add a failure. They return "" or the raw text, which
  // cannot equal a full expected text, so the caller's comparison fails too and shows what was
  // found.
  if (!dir.exists(name)) {
    ADD_FAILURE() << name << " is missing";
    return "";
  }
  const std::string text = dir.read(name);
  static const std::regex line1(
      "^\"EZSave     (0[1-9]|1[0-2])/(0[1-9]|[12][0-9]|3[01])/[0-9]{2}\"\r\n");
  std::smatch match;
  if (!std::regex_search(text, match, line1)) {
    ADD_FAILURE() << name << " has no date line: " << text.substr(0, 40);
    return text;
  }
  return "\"EZSave     MM/DD/YY\"\r\n" + text.substr(static_cast<size_t>(match.length(0)));
}

// Flight n of the failure suite: two rows, six minutes apart.
FlightSpec basic_flight(uint16_t number) {
  FlightSpec flight;
  flight.flight_number = number;
  flight.flags = BASIC_FLAGS;
  // 360 seconds puts the two rows at 10:0:0 and 10:6:0 and makes the patched duration 0.10 hours.
  flight.interval = 360;
  flight.date = testdata::pack_date(24, 6, 1);
  flight.time = testdata::pack_time(10, 0, 0);
  // Both slots start at 240. Slot 0 is E1 and slot 9 is C2, so row 1 shows E1 at 250 and row 2
  // adds C2 at 245.
  flight.records = {RecordSpec().change(0, 10), RecordSpec().change(9, 5)};
  return flight;
}

DataFileSpec basic_file(std::initializer_list<uint16_t> numbers) {
  DataFileSpec input;
  input.feature_flags = BASIC_FLAGS;
  for (uint16_t number : numbers) input.flights.push_back(basic_flight(number));
  return input;
}

// DIF is the spread of the EGTs: 250 - 240 gives 10 in both rows, since row 2's change is to a
// CHT.
const std::string BASIC_ROW_1 = "\"10:0:0\",250,240,240,240,240,240,240,240,10,\"S\"";
const std::string BASIC_ROW_2 = "\"10:6:0\",250,240,240,240,240,245,240,240,10,\"S\"";

std::string basic_csv(uint16_t number) {
  return header_block("Flight #" + std::to_string(number) + " 6/1/24 10:0:0", " 0.10", 360) +
         crlf({BASIC_NAMES, BASIC_ROW_1, BASIC_ROW_2});
}

// The file of a flight cut short by an error: duration not patched, the rows before it.
std::string partial_csv(uint16_t number, std::initializer_list<std::string> rows) {
  std::string text =
      header_block("Flight #" + std::to_string(number) + " 6/1/24 10:0:0", " 0.00", 360) +
      crlf({BASIC_NAMES});
  for (const std::string& row : rows) text += row + "\r\n";
  return text;
}

TEST(ConvertCli, WorkedExample) {
  // Bits 11 to 16 give E1 to E6 and bits 2 to 7 give C1 to C6, as in the basic flags. The
  // remaining bits add the columns after C6 in the expected name line.
  const uint32_t flags = bits({0, 2, 3, 4, 5, 6, 7, 11, 12, 13, 14, 15, 16, 20, 25, 27});
  DataFileSpec input;
  input.feature_flags = flags;
  FlightSpec flight;
  flight.flight_number = 12;
  flight.flags = flags;
  flight.date = testdata::pack_date(24, 3, 15);
  flight.time = testdata::pack_time(9, 5, 0);
  // From the start values (240 everywhere) to the first sample.
  RecordSpec first;
  // The first record carries each value's change from the start value 240, so E1 at 935 is a
  // change of 695.
  const int e[] = {935, 942, 951, 930, 945, 958};
  for (int slot = 0; slot < 6; ++slot) first.change(slot, e[slot] - 240);
  const int c[] = {350, 362, 371, 340, 355};
  for (int k = 0; k < 5; ++k) first.change(8 + k, c[k] - 240);
  // Row 1 shows C6 as NA, but its slot keeps 240 underneath. That is why row 2 reaches 368 with a
  // change of 128.
  first.not_available(13);
  // BAT 142, FF 95 and USD 120 are tenths and print as 14.2, 9.5 and 12. The mark slot goes to 0,
  // which leaves row 1's last field empty.
  first.change(15, 185 - 240).change(21, 15 - 240).change(20, 142 - 240);
  first.change(23, 95 - 240).change(22, 120 - 240).change(16, -240);
  RecordSpec second;
  // OAT moves from 15 to -7, a change of -22. The mark's change of 2 gives row 2 its "S", as the
  // start value 240 does in the basic rows.
  second.change(13, 368 - 240).change(21, -7 - 15).change(16, 2);
  flight.records = {first, second};
  input.flights = {flight};

  TempDir dir;
  const CliResult result = convert(dir, input);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.output, path_line());
  EXPECT_EQ(sorted(dir.list()), sorted({DAT, "F00012-MEND.CSV"}));
  // DIF is 958 - 930 = 28 in both rows. One 6-second step rounds to a duration of 0.00 hours.
  EXPECT_EQ(
      read_csv(dir, "F00012-MEND.CSV"),
      header_block("Flight #12 3/15/24 9:5:0", " 0.00", 6, true) +
          crlf({"\"TIME\",\"E1\",\"E2\",\"E3\",\"E4\",\"E5\",\"E6\",\"C1\",\"C2\",\"C3\",\"C4\","
                "\"C5\",\"C6\",\"OIL\",\"DIF\",\"OAT\",\"BAT\",\"FF\",\"USD\",\"MARK\",",
                "\"9:5:0\",935,942,951,930,945,958,350,362,371,340,355,\"NA\",185,28,15,14.2,"
                "9.5,12,",
                "\"9:5:6\",935,942,951,930,945,958,350,362,371,340,355,368,185,28,-7,14.2,9."
                "5,12,\"S\""}));
}

// The label feeds SCOPED_TRACE. An empty message means exit status 0. `files` lists every CSV the
// folder must hold afterwards, and no others.
struct FailureCase {
  const char* label;
  std::vector<std::string> switches;
  std::function<void(DataFileSpec&)> change;
  std::string message;                       // after the path line; "" for none
  std::map<std::string, std::string> files;  // every CSV file left, with its content
};

// Every case starts from the basic file's flights 1 and 2, then breaks or selects something. A
// failing flight 2 keeps flight 1's finished file. A bad record keeps the rows before it. -f still
// applies the length and bounds checks to every directory entry, but not the header check to an
// entry it skips.
TEST(ConvertCli, FailuresAndSelection) {
  const std::vector<FailureCase> cases = {
      {"both flights",
       {},
       [](DataFileSpec&) {},
       "",
       {{"F00001-MEND.CSV", basic_csv(1)}, {"F00002-MEND.CSV", basic_csv(2)}}},
      {"no flight", {}, [](DataFileSpec& s) { s.flights.clear(); }, "", {}},
      {"last region ends at the end of the file",
       {},
       [](DataFileSpec& s) { s.after_flights.clear(); },
       "Data ends unexpectedly",
       {{"F00001-MEND.CSV", basic_csv(1)}}},
      {"region runs past the end",
       {},
       [](DataFileSpec& s) { s.flights[1].length_words = 30; },
       "Data ends unexpectedly",
       {{"F00001-MEND.CSV", basic_csv(1)}}},
      {"six words",
       {},
       [](DataFileSpec& s) { s.flights[1].length_words = 6; },
       "Flight 2 data length too short",
       {{"F00001-MEND.CSV", basic_csv(1)}}},
      {"header checksum",
       {},
       [](DataFileSpec& s) { s.flights[1].header_checksum = 0x00; },
       "Flight header checksum failed",
       {{"F00001-MEND.CSV", basic_csv(1)}}},
      {"numbers differ",
       {},
       [](DataFileSpec& s) { s.flights[1].header_flight_number = 7; },
       "Flight numbers don't match (7 header, 2 data), invalid file",
       {{"F00001-MEND.CSV", basic_csv(1)}}},
      {"record checksum",
       {},
       [](DataFileSpec& s) { s.flights[1].records[1].checksum = 0x00; },
       "Data checksum failed",
       {{"F00001-MEND.CSV", basic_csv(1)}, {"F00002-MEND.CSV", partial_csv(2, {BASIC_ROW_1})}}},
      {"record runs past the region after its repeat rows",
       {},
       [](DataFileSpec& s) {
         // These bytes follow flight 2's records inside its region. The expected file shows two
         // more copies of row 2, at 10:12 and 10:18, before the error ends the flight.
         s.flights[1].trailing = {0x01, 0x00, 0x02, 0xFF};
       },
       "Unexpected end of data record",
       {{"F00001-MEND.CSV", basic_csv(1)},
        {"F00002-MEND.CSV",
         partial_csv(
             2, {BASIC_ROW_1, BASIC_ROW_2, "\"10:12:0\",250,240,240,240,240,245,240,240,10,\"S\"",
                 "\"10:18:0\",250,240,240,240,240,245,240,240,10,\"S\""})}}},
      {"checksum byte just past the region",
       {},
       // 28 bytes of region, 26 in the directory: the last record's checksum byte is the
       // first byte after the region.
       [](DataFileSpec& s) { s.flights[1].length_words = 13; },
       "Unexpected end of data record",
       {{"F00001-MEND.CSV", basic_csv(1)}, {"F00002-MEND.CSV", partial_csv(2, {BASIC_ROW_1})}}},
      {"-f2 converts flight 2 only",
       {"-f2"},
       [](DataFileSpec&) {},
       "",
       {{"F00002-MEND.CSV", basic_csv(2)}}},
      {"-f with a number no entry has", {"-f9"}, [](DataFileSpec&) {}, "", {}},
      {"-f1: a skipped entry still fails its length check",
       {"-f1"},
       [](DataFileSpec& s) { s.flights[1].length_words = 2; },
       "Flight 2 data length too short",
       {{"F00001-MEND.CSV", basic_csv(1)}}},
      {"-f2: a skipped entry still fails its bounds check",
       {"-f2"},
       [](DataFileSpec& s) { s.flights[0].length_words = 60000; },
       "Data ends unexpectedly",
       {}},
      {"-f2: a skipped entry's header is not checked",
       {"-f2"},
       [](DataFileSpec& s) { s.flights[0].header_checksum = 0x00; },
       "",
       {{"F00002-MEND.CSV", basic_csv(2)}}},
      {"-s",
       {"-s"},
       [](DataFileSpec&) {},
       "",
       {{"F00001.CSV", basic_csv(1)}, {"F00002.CSV", basic_csv(2)}}},
      {"-s -f2", {"-s", "-f2"}, [](DataFileSpec&) {}, "", {{"F00002.CSV", basic_csv(2)}}},
  };
  for (const FailureCase& c : cases) {
    // Tags each failure in this iteration with the case's label.
    SCOPED_TRACE(c.label);
    // Built fresh for each case, so one case's change never reaches the next.
    DataFileSpec input = basic_file({1, 2});
    c.change(input);
    TempDir dir;
    const CliResult result = convert(dir, input, c.switches);
    // A message means failure: exit status 1, and the message directly after the path line with
    // nothing between.
    EXPECT_EQ(result.exit_status, c.message.empty() ? 0 : 1);
    EXPECT_EQ(result.output, path_line() + c.message);
    // The folder must hold exactly the data file and the listed CSVs, so a stray file fails the
    // case as surely as a missing one.
    std::vector<std::string> names = {DAT};
    for (const auto& [name, content] : c.files) {
      names.push_back(name);
      EXPECT_EQ(read_csv(dir, name), content) << name;
    }
    EXPECT_EQ(dir.list(), sorted(names));
  }
}

TEST(ConvertCli, SameFlightNumberTwiceKeepsTheLater) {
  // Two flights numbered 5 leave only one file. Its single row is the later flight's: E2 at 241
  // and DIF 1. With one row the duration is 0.00.
  DataFileSpec input = basic_file({5, 5});
  input.flights[1].records = {RecordSpec().change(1, 1)};
  TempDir dir;
  const CliResult result = convert(dir, input);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.output, path_line());
  EXPECT_EQ(dir.list(), sorted({DAT, "F00005-MEND.CSV"}));
  EXPECT_EQ(read_csv(dir, "F00005-MEND.CSV"),
            header_block("Flight #5 6/1/24 10:0:0", " 0.00", 360) +
                crlf({BASIC_NAMES, "\"10:0:0\",240,241,240,240,240,240,240,240,1,\"S\""}));
}

// A flight of exactly 7 words has no records; its header's checksum byte is the first byte
// after its region: the next region's first byte, or one of the bytes after the last.
TEST(ConvertCli, FlightOfSevenWords) {
  FlightSpec short_flight = basic_flight(3);
  short_flight.records.clear();
  // Seven words cover 14 bytes. The header's checksum at index 14 is therefore the first byte past
  // the region.
  short_flight.pad_to_even = false;  // 15 bytes: the directory says 7 words
  // The checksum byte the builder computed for the short flight's header, which the middle-flight
  // case must place at the start of the next region.
  const uint8_t checksum = testdata::encode_flight(short_flight)[14];
  const std::string empty_csv =
      header_block("Flight #3 6/1/24 10:0:0", " 0.00", 360) + crlf({BASIC_NAMES});

  {
    SCOPED_TRACE("last flight");
    DataFileSpec input = basic_file({1});
    input.flights.push_back(short_flight);
    TempDir dir;
    const CliResult result = convert(dir, input);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.output, path_line());
    EXPECT_EQ(dir.list(), sorted({DAT, "F00001-MEND.CSV", "F00003-MEND.CSV"}));
    EXPECT_EQ(read_csv(dir, "F00003-MEND.CSV"), empty_csv);
  }
  {
    SCOPED_TRACE("middle flight");
    // The next flight's number starts with the byte that serves as the checksum.
    const uint16_t next = static_cast<uint16_t>(checksum << 8 | 4);
    DataFileSpec input = basic_file({1});
    input.flights.push_back(short_flight);
    input.flights.push_back(basic_flight(next));
    testdata::BuiltFile built = testdata::build_data_file(input);
    // The builder's own checksum byte goes; the next region moves up to replace it.
    built.bytes.erase(built.bytes.begin() + built.flight_offsets[1] + 14);
    TempDir dir;
    const CliResult result = convert(dir, built.bytes);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.output, path_line());
    char next_name[32];
    // Pads to five digits like the program's names; any 16-bit number fits in 32 bytes.
    std::snprintf(next_name, sizeof next_name, "F%05u-MEND.CSV", unsigned{next});
    EXPECT_EQ(dir.list(), sorted({DAT, "F00001-MEND.CSV", "F00003-MEND.CSV", next_name}));
    EXPECT_EQ(read_csv(dir, "F00003-MEND.CSV"), empty_csv);
    EXPECT_EQ(read_csv(dir, next_name),
              header_block("Flight #" + std::to_string(next) + " 6/1/24 10:0:0", " 0.10", 360) +
                  crlf({BASIC_NAMES, BASIC_ROW_1, BASIC_ROW_2}));
  }
}

TEST(ConvertCli, IntervalOutsideTwoTo512BecomesSix) {
  const struct {
    uint16_t interval;
    int used;
    const char* second_row;
    const char* duration;
  } cases[] = {
      {0, 6, "10:0:6", " 0.00"},      {1, 6, "10:0:6", " 0.00"},   {2, 2, "10:0:2", " 0.00"},
      {512, 512, "10:8:32", " 0.14"}, {513, 6, "10:0:6", " 0.00"}, {65535, 6, "10:0:6", " 0.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.interval);
    DataFileSpec input = basic_file({1});
    input.flights[0].interval = c.interval;
    TempDir dir;
    const CliResult result = convert(dir, input);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(read_csv(dir, "F00001-MEND.CSV"),
              header_block("Flight #1 6/1/24 10:0:0", c.duration, c.used) +
                  crlf({BASIC_NAMES, BASIC_ROW_1,
                        "\"" + std::string(c.second_row) +
                            "\",250,240,240,240,240,245,240,240,10,\"S\""}));
  }
}

TEST(ConvertCli, RepeatRowsOfTheFirstRecordShowTheStartValues) {
  {
    SCOPED_TRACE("single engine: HP and the RPM high byte start at 0");
    // E1, E2, DIF, FF, USD, RPM, MAP, HP; no cylinder bit, so dif is -32768 once computed.
    const uint32_t flags = bits({11, 12, 26, 27, 30});
    DataFileSpec input;
    input.feature_flags = flags;
    FlightSpec flight = basic_flight(1);
    flight.flags = flags;
    flight.interval = 6;
    // The three repeat rows come before the record's own row and show the start values. FF, USD
    // and MAP at 240 tenths print as 24, HP and DIF as 0, and RPM as 240. Only the fourth row,
    // with E1 at 245, computes DIF. Its 18 s round to 0.01 hours.
    flight.records = {RecordSpec().repeat(3).change(0, 5)};
    input.flights = {flight};
    TempDir dir;
    const CliResult result = convert(dir, input);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(read_csv(dir, "F00001-MEND.CSV"),
              header_block("Flight #1 6/1/24 10:0:0", " 0.01", 6, true) +
                  crlf({"\"TIME\",\"E1\",\"E2\",\"DIF\",\"FF\",\"USD\",\"RPM\",\"MAP\",\"HP\",",
                        "\"10:0:0\",240,240,0,24,24,240,24,0,\"S\"",
                        "\"10:0:6\",240,240,0,24,24,240,24,0,\"S\"",
                        "\"10:0:12\",240,240,0,24,24,240,24,0,\"S\"",
                        "\"10:0:18\",245,240,-32768,24,24,240,24,0,\"S\""}));
  }
  {
    SCOPED_TRACE("twin: every slot starts at 240, and slot 42 still merges into RPM");
    // Slot 30 is RT1 and slot 42 RCDT on the twin.
    const uint32_t flags = bits({11, 12, 21, 23, 26});
    DataFileSpec input;
    input.model = 760;
    input.firmware_version = "140";
    input.feature_flags = flags;
    FlightSpec flight = basic_flight(1);
    flight.flags = flags;
    flight.interval = 6;
    flight.records = {RecordSpec().repeat(3)};
    input.flights = {flight};
    TempDir dir;
    const CliResult result = convert(dir, input);
    EXPECT_EQ(result.exit_status, 0);
    // In the repeat rows LCDT, RCDT and RPM still read 240. The high byte in slot 42 is merged
    // into RPM only with the record's own row.
    const std::string start = "240,240,240,0,240,240,240,240,0,240,240,\"S\"";
    EXPECT_EQ(
        read_csv(dir, "F00001-MEND.CSV"),
        crlf({"\"EZSave     MM/DD/YY\"", "\"EDM- 760 V 140 J.P.Instruments  (C) 1998\"",
              "\"Aircraft Number N12345\"", "\"Flight #1 6/1/24 10:0:0\"",
              "\"Eng Deg F     OAT Deg F \"", "\"Duration  0.01Hours   Interval 6 seconds    \"",
              "\"TIME\",\"LE1\",\"LE2\",\"LT1\",\"LDIF\",\"LCDT\",\"RE1\",\"RE2\",\"RT1\","
              "\"RDIF\",\"RCDT\",\"RPM\",",
              "\"10:0:0\"," + start, "\"10:0:6\"," + start, "\"10:0:12\"," + start,
              // 240 + 256 x 240 wraps to -3856; RCDT becomes 0.
              "\"10:0:18\",240,240,240,-32768,240,240,240,240,-32768,0,-3856,\"S\""}));
  }
}

TEST(ConvertCli, NotAvailableMarks) {
  DataFileSpec input = basic_file({1});
  input.flights[0].interval = 6;
  // Row 1 hides E1 and E2, leaving E3 and E4 for a DIF of 0. Row 3's scale byte adds 256 to E1,
  // taking it from 240 to 496 and DIF to 256. Row 4 leaves no EGT, so DIF is -32768.
  input.flights[0].records = {
      RecordSpec().not_available(0).not_available(1),     // both NA, values kept
      RecordSpec().change(1, 5).scale(0, 0).scale(2, 0),  // E2 back; zero scales do nothing
      RecordSpec().scale(0, 1),                           // a scale byte brings E1 back
      RecordSpec().not_available(0).not_available(1).not_available(2).not_available(3),
  };
  TempDir dir;
  const CliResult result = convert(dir, input);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(read_csv(dir, "F00001-MEND.CSV"),
            header_block("Flight #1 6/1/24 10:0:0", " 0.01", 6) +
                crlf({BASIC_NAMES, "\"10:0:0\",\"NA\",\"NA\",240,240,240,240,240,240,0,\"S\"",
                      "\"10:0:6\",\"NA\",245,240,240,240,240,240,240,5,\"S\"",
                      "\"10:0:12\",496,245,240,240,240,240,240,240,256,\"S\"",
                      "\"10:0:18\",\"NA\",\"NA\",\"NA\",\"NA\",240,240,240,240,-32768,\"S\""}));
}

TEST(ConvertCli, SingleEngineRpm) {
  const uint32_t flags = bits({11, 12, 26});
  DataFileSpec input;
  input.feature_flags = flags;
  FlightSpec flight = basic_flight(1);
  flight.flags = flags;
  flight.interval = 6;
  // Row 1: 240 - 16 - 3 × 256 = -544. Row 3: -544 + 1000 = 456. Row 4: 456 + 256 = 712. Row 5's
  // zero change with no high byte prints NA.
  flight.records = {
      RecordSpec().delta(41, 0x10, true).delta(42, 3),  // down by 16 + 3 x 256
      RecordSpec(),                                     // the high byte was reset
      RecordSpec().change_rpm(1000),
      RecordSpec().delta(41, 0).delta(42, 1),  // a high byte keeps RPM available
      RecordSpec().delta(41, 0),
  };
  input.flights = {flight};
  TempDir dir;
  const CliResult result = convert(dir, input);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(
      read_csv(dir, "F00001-MEND.CSV"),
      header_block("Flight #1 6/1/24 10:0:0", " 0.01", 6) +
          crlf({"\"TIME\",\"E1\",\"E2\",\"DIF\",\"RPM\",", "\"10:0:0\",240,240,-32768,-544,\"S\"",
                "\"10:0:6\",240,240,-32768,-544,\"S\"", "\"10:0:12\",240,240,-32768,456,\"S\"",
                "\"10:0:18\",240,240,-32768,712,\"S\"",
                "\"10:0:24\",240,240,-32768,\"NA\",\"S\""}));
}

TEST(ConvertCli, TwinColumnOrderAndSlots) {
  const uint32_t flags = bits({0, 2, 3, 4, 5, 6, 7, 11, 12, 13, 14, 15, 16, 20, 25, 26, 27, 30});
  DataFileSpec input;
  input.model = 760;
  input.firmware_version = "140";
  input.feature_flags = flags;
  FlightSpec flight = basic_flight(1);
  flight.flags = flags;
  // Slot s holds 300 + s, but slot 16 (the mark) 0 and slot 42 0 so RPM keeps its value.
  RecordSpec record;
  // Every slot goes from 240 to 300 + s. In tenths, LFF 32.3 and LUSD 32.2 are slots 23 and 22.
  // The right engine's slots lie 24 further, so RE1 is 324. OAT is slot 21, BAT is slot 20 printed
  // as 32, MAP is slot 40 printed as 34, HP is slot 30 at 330, and RPM is slot 41 at 341.
  for (int slot = 0; slot < 48; ++slot) record.change(slot, 60 + slot);
  // The mark at 0 leaves the last field empty. Slot 42 at 0 adds nothing when it merges into RPM.
  record.change(16, -240).change(42, -240);
  flight.records = {record};
  input.flights = {flight};
  TempDir dir;
  const CliResult result = convert(dir, input);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(
      read_csv(dir, "F00001-MEND.CSV"),
      crlf({"\"EZSave     MM/DD/YY\"", "\"EDM- 760 V 140 J.P.Instruments  (C) 1998\"",
            "\"Aircraft Number N12345\"", "\"Flight #1 6/1/24 10:0:0\"",
            "\"Eng Deg F     OAT Deg F     F/F GPH\"",
            "\"Duration  0.00Hours   Interval 360 seconds    \"",
            "\"TIME\",\"LE1\",\"LE2\",\"LE3\",\"LE4\",\"LE5\",\"LE6\",\"LC1\",\"LC2\",\"LC3\","
            "\"LC4\",\"LC5\",\"LC6\",\"LOIL\",\"LDIF\",\"LFF\",\"LUSD\",\"RE1\",\"RE2\","
            "\"RE3\",\"RE4\",\"RE5\",\"RE6\",\"RC1\",\"RC2\",\"RC3\",\"RC4\",\"RC5\",\"RC6\","
            "\"ROIL\",\"RDIF\",\"OAT\",\"RFF\",\"RUSD\",\"BAT\",\"RPM\",\"MAP\",\"HP\","
            "\"MARK\",",
            "\"10:0:0\",300,301,302,303,304,305,308,309,310,311,312,313,315,5,32.3,32.2,"
            "324,325,326,327,328,329,332,333,334,335,336,337,339,5,321,34.7,34.6,32,341,"
            "34,330,"}));
}

TEST(ConvertCli, HeaderFlagsNameTheColumnsConfigFlagsFillTheRows) {
  // The names follow the flight's flags (E1, E2, DIF, OAT, FF, USD, and "F/F GPH"); the
  // fields follow the "$C" flags (the basic set). The cylinder count for dif is the
  // flight's: none.
  DataFileSpec input = basic_file({1});
  // The file's "$C" flags stay the basic set, so each row still holds eight temperatures and DIF
  // under the six names. DIF is -32768 because the flight's flags give no cylinders.
  input.flights[0].flags = bits({11, 12, 25, 27});
  TempDir dir;
  const CliResult result = convert(dir, input);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(read_csv(dir, "F00001-MEND.CSV"),
            header_block("Flight #1 6/1/24 10:0:0", " 0.10", 360, true) +
                crlf({"\"TIME\",\"E1\",\"E2\",\"DIF\",\"OAT\",\"FF\",\"USD\",",
                      "\"10:0:0\",250,240,240,240,240,240,240,240,-32768,\"S\"",
                      "\"10:6:0\",250,240,240,240,240,245,240,240,-32768,\"S\""}));
}

// Rows of unchanging values: the repeat counts of `rows` rows in records of at most 256.
std::vector<RecordSpec> rows_of_start_values(int rows) {
  std::vector<RecordSpec> records;
  // A record makes its repeat count plus one rows. So 601 rows become records of 256, 256 and 89
  // rows, with repeat counts 255, 255 and 88.
  for (; rows > 0; rows -= 256) {
    records.push_back(RecordSpec().repeat(static_cast<uint8_t>(std::min(rows, 256) - 1)));
  }
  return records;
}

std::string time_of_day(int64_t seconds) {
  // Wraps at a day and leaves hours unpadded, as the CSV prints them. 721 rows of 500 s run far
  // past midnight.
  seconds %= 86400;
  return std::to_string(seconds / 3600) + ":" + std::to_string(seconds / 60 % 60) + ":" +
         std::to_string(seconds % 60);
}

TEST(ConvertCli, LongFlightsPatchTheDuration) {
  const struct {
    uint16_t interval;
    int rows;
    const char* line6;
  } cases[] = {
      {6, 601, "\"Duration  1.00Hours   Interval 6 seconds    \""},
      {500, 721, "\"Duration 100.00ours   Interval 500 seconds    \""},
  };
  // 600 steps of 6 s make 3600 s, shown as " 1.00". 720 steps of 500 s make 100 hours, and
  // "100.00" runs one character into the field, replacing the "H" of "Hours".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows);
    DataFileSpec input = basic_file({1});
    input.flights[0].interval = c.interval;
    // A midnight start lets time_of_day count row times straight from zero.
    input.flights[0].time = testdata::pack_time(0, 0, 0);
    input.flights[0].records = rows_of_start_values(c.rows);
    TempDir dir;
    const CliResult result = convert(dir, input);
    EXPECT_EQ(result.exit_status, 0);
    std::string expected =
        crlf({"\"EZSave     MM/DD/YY\"", "\"EDM- 700 V 300 J.P.Instruments  (C) 1998\"",
              "\"Aircraft Number N12345\"", "\"Flight #1 6/1/24 0:0:0\"",
              "\"Eng Deg F     OAT Deg F \"", c.line6, BASIC_NAMES});
    for (int row = 0; row < c.rows; ++row) {
      expected += "\"" + time_of_day(int64_t{row} * c.interval) +
                  "\",240,240,240,240,240,240,240,240,0,\"S\"\r\n";
    }
    EXPECT_EQ(read_csv(dir, "F00001-MEND.CSV"), expected);
  }
}

TEST(ConvertCli, RowsAcrossTheStartOfSummerTime) {
  // 2024-03-10 in New York: at 2:00 EST the clocks go to 3:00 EDT.
  DataFileSpec input = basic_file({1});
  input.flights[0].interval = 60;
  input.flights[0].date = testdata::pack_date(24, 3, 10);
  input.flights[0].time = testdata::pack_time(1, 58, 0);
  // Four rows a minute apart from 1:58 EST. The third falls at 2:00 EST, which prints as 3:00 EDT.
  // The 180 s make 0.05 hours.
  input.flights[0].records = {RecordSpec().repeat(3)};
  TempDir dir;
  const CliResult result = convert(dir, input, {}, testing::NEW_YORK_TZ);
  EXPECT_EQ(result.exit_status, 0);
  const std::string values = ",240,240,240,240,240,240,240,240,0,\"S\"";
  EXPECT_EQ(read_csv(dir, "F00001-MEND.CSV"),
            header_block("Flight #1 3/10/24 1:58:0", " 0.05", 60) +
                crlf({BASIC_NAMES, "\"1:58:0\"" + values, "\"1:59:0\"" + values,
                      "\"3:0:0\"" + values, "\"3:1:0\"" + values}));
}

// A start given by its packed fields, and the times of day of its three rows a minute apart.
struct ClockStart {
  int year_field;
  int month;
  int day;
  int hour;
  int minute;
  int second;
  std::vector<std::string> rows;
};

// Converts one file with a flight per start under `zone` and checks every CSV file whole.
void check_clock_starts(const char* zone, const std::vector<ClockStart>& starts) {
  // Starts with no flights; each start adds one, numbered from 1 in order.
  DataFileSpec input = basic_file({});
  for (size_t i = 0; i < starts.size(); ++i) {
    const ClockStart& s = starts[i];
    FlightSpec flight = basic_flight(static_cast<uint16_t>(i + 1));
    flight.interval = 60;
    flight.date = testdata::pack_date(s.year_field, s.month, s.day);
    flight.time = testdata::pack_time(s.hour, s.minute, s.second);
    flight.records = {RecordSpec().repeat(2)};
    input.flights.push_back(flight);
  }
  TempDir dir;
  const CliResult result = convert(dir, input, {}, zone);
  EXPECT_EQ(result.exit_status, 0) << zone;
  EXPECT_EQ(result.output, path_line()) << zone;
  const std::string values = ",240,240,240,240,240,240,240,240,0,\"S\"";
  for (size_t i = 0; i < starts.size(); ++i) {
    const ClockStart& s = starts[i];
    const std::string number = std::to_string(i + 1);
    std::string expected =
        header_block("Flight #" + number + " " + std::to_string(s.month) + "/" +
                         std::to_string(s.day) + "/" + std::to_string(s.year_field) + " " +
                         std::to_string(s.hour) + ":" + std::to_string(s.minute) + ":" +
                         std::to_string(s.second),
                     " 0.03", 60) +
        crlf({BASIC_NAMES});
    for (const std::string& row : s.rows) expected += crlf({"\"" + row + "\"" + values});
    // Pads the flight number to five digits, as in "F00001-MEND.CSV".
    const std::string name = "F" + std::string(5 - number.size(), '0') + number + "-MEND.CSV";
    EXPECT_EQ(read_csv(dir, name), expected)
        << zone << ", start " << s.hour << ":" << s.minute << ":" << s.second << " on " << s.month
        << "/" << s.day;
  }
}

// Starts around the changes of daylight time, seconds 60 and 62 and minute 60 carried into
// the next unit first. A time the clock shows twice is its later moment; a time the clock
// skips takes the offset before the change, so it prints one change later.
TEST(ConvertCli, StartsAroundChangesOfDaylightTime) {
  // 2021-03-14: EST (UTC-5) until 02:00 EST (07:00 UTC), then EDT (UTC-4); 2:00 to 2:59 is
  // skipped. 2021-11-07: EDT until 02:00 EDT (06:00 UTC), then EST; 1:00 to 1:59 comes twice.
  check_clock_starts(testing::NEW_YORK_TZ,
                     {
                         {21, 3, 14, 1, 59, 0, {"1:59:0", "3:0:0", "3:1:0"}},
                         {21, 3, 14, 1, 59, 60, {"3:0:0", "3:1:0", "3:2:0"}},  // 2:00 EST
                         {21, 3, 14, 1, 59, 62, {"3:0:2", "3:1:2", "3:2:2"}},
                         {21, 3, 14, 1, 60, 0, {"3:0:0", "3:1:0", "3:2:0"}},
                         {21, 3, 14, 2, 30, 0, {"3:30:0", "3:31:0", "3:32:0"}},  // 07:30 UTC
                         {21, 3, 14, 2, 59, 0, {"3:59:0", "4:0:0", "4:1:0"}},
                         {21, 3, 14, 2, 59, 60, {"3:0:0", "3:1:0", "3:2:0"}},  // 3:00 EDT
                         {21, 3, 14, 2, 59, 62, {"3:0:2", "3:1:2", "3:2:2"}},
                         {21, 3, 14, 2, 60, 0, {"3:0:0", "3:1:0", "3:2:0"}},
                         {21, 3, 14, 2, 60, 62, {"3:1:2", "3:2:2", "3:3:2"}},
                         {21, 11, 7, 0, 59, 60, {"1:0:0", "1:1:0", "1:2:0"}},
                         {21, 11, 7, 1, 59, 0, {"1:59:0", "2:0:0", "2:1:0"}},  // 06:59 UTC, EST
                         {21, 11, 7, 1, 59, 60, {"2:0:0", "2:1:0", "2:2:0"}},
                         {21, 11, 7, 1, 59, 62, {"2:0:2", "2:1:2", "2:2:2"}},
                         {21, 11, 7, 1, 60, 0, {"2:0:0", "2:1:0", "2:2:0"}},
                         {21, 11, 7, 1, 60, 60, {"2:1:0", "2:2:0", "2:3:0"}},
                     });
  // 2021-10-03: UTC+10:30 until 02:00 (10-02 15:30 UTC), then UTC+11; 2:00 to 2:29 is
  // skipped. 2022-04-03: UTC+11 until 02:00 (04-02 15:00 UTC), then UTC+10:30; 1:30 to 1:59
  // comes twice.
  check_clock_starts(testing::LORD_HOWE_TZ,
                     {
                         {21, 10, 3, 1, 59, 0, {"1:59:0", "2:30:0", "2:31:0"}},
                         {21, 10, 3, 1, 59, 60, {"2:30:0", "2:31:0", "2:32:0"}},
                         {21, 10, 3, 1, 60, 0, {"2:30:0", "2:31:0", "2:32:0"}},
                         {21, 10, 3, 2, 29, 0, {"2:59:0", "3:0:0", "3:1:0"}},
                         {21, 10, 3, 2, 29, 60, {"2:30:0", "2:31:0", "2:32:0"}},
                         {21, 10, 3, 2, 29, 62, {"2:30:2", "2:31:2", "2:32:2"}},
                         {21, 10, 3, 2, 59, 60, {"3:0:0", "3:1:0", "3:2:0"}},
                         {22, 4, 3, 1, 59, 0, {"1:59:0", "2:0:0", "2:1:0"}},  // 15:29 UTC
                         {22, 4, 3, 1, 59, 60, {"2:0:0", "2:1:0", "2:2:0"}},
                         {22, 4, 3, 1, 59, 62, {"2:0:2", "2:1:2", "2:2:2"}},
                         {22, 4, 3, 1, 60, 0, {"2:0:0", "2:1:0", "2:2:0"}},
                     });
  // 2021-03-28: GMT until 01:00 GMT, then IST (UTC+1); 1:00 to 1:59 is skipped.
  // 2021-10-31: IST until 02:00 IST (01:00 UTC), then GMT; 1:00 to 1:59 comes twice.
  check_clock_starts(testing::DUBLIN_TZ,
                     {
                         {21, 3, 28, 0, 59, 60, {"2:0:0", "2:1:0", "2:2:0"}},  // 01:00 UTC
                         {21, 3, 28, 1, 59, 0, {"2:59:0", "3:0:0", "3:1:0"}},  // 01:59 UTC
                         {21, 3, 28, 1, 59, 60, {"2:0:0", "2:1:0", "2:2:0"}},
                         {21, 3, 28, 1, 59, 62, {"2:0:2", "2:1:2", "2:2:2"}},
                         {21, 3, 28, 1, 60, 0, {"2:0:0", "2:1:0", "2:2:0"}},
                         {21, 10, 31, 1, 59, 0, {"1:59:0", "2:0:0", "2:1:0"}},  // 01:59 UTC
                         {21, 10, 31, 1, 59, 60, {"2:0:0", "2:1:0", "2:2:0"}},
                         {21, 10, 31, 1, 59, 62, {"2:0:2", "2:1:2", "2:2:2"}},
                         {21, 10, 31, 1, 60, 0, {"2:0:0", "2:1:0", "2:2:0"}},
                     });
  // 2021-09-26: UTC+12:45 until 02:45 (09-25 14:00 UTC), then UTC+13:45; 2:45 to 3:44 is
  // skipped. 2022-04-03: UTC+13:45 until 03:45 (04-02 14:00 UTC), then UTC+12:45; 2:45 to
  // 3:44 comes twice.
  check_clock_starts(testing::CHATHAM_TZ,
                     {
                         {21, 9, 26, 2, 44, 60, {"3:45:0", "3:46:0", "3:47:0"}},  // 14:00 UTC
                         {21, 9, 26, 2, 59, 0, {"3:59:0", "4:0:0", "4:1:0"}},
                         {21, 9, 26, 2, 59, 60, {"4:0:0", "4:1:0", "4:2:0"}},
                         {21, 9, 26, 2, 59, 62, {"4:0:2", "4:1:2", "4:2:2"}},
                         {21, 9, 26, 2, 60, 0, {"4:0:0", "4:1:0", "4:2:0"}},
                         {21, 9, 26, 3, 44, 60, {"3:45:0", "3:46:0", "3:47:0"}},
                         {22, 4, 3, 2, 59, 60, {"3:0:0", "3:1:0", "3:2:0"}},
                         {22, 4, 3, 2, 60, 62, {"3:1:2", "3:2:2", "3:3:2"}},
                         {22, 4, 3, 3, 44, 0, {"3:44:0", "3:45:0", "3:46:0"}},  // 14:59 UTC
                         {22, 4, 3, 3, 44, 60, {"3:45:0", "3:46:0", "3:47:0"}},
                     });
}

// A start in the hour that comes twice: the later moment, whichever flights of other
// seasons are converted before it, and when it is converted alone.
TEST(ConvertCli, RepeatedHourStartDoesNotDependOnEarlierFlights) {
  DataFileSpec input = basic_file({1, 2, 3, 4});
  const struct {
    int month;
    int day;
  } dates[] = {{7, 4}, {11, 7}, {1, 15}, {11, 7}};  // summer, repeated, winter, repeated
  for (size_t i = 0; i < 4; ++i) {
    // 512 s spaces the three rows at 0, 512 and 1024 s after the start, giving a duration of 0.28
    // hours.
    input.flights[i].interval = 512;
    input.flights[i].date = testdata::pack_date(21, dates[i].month, dates[i].day);
    input.flights[i].time = testdata::pack_time(1, 50, 0);
    input.flights[i].records = {RecordSpec().repeat(2)};
  }
  // 1:50 EST is 06:50 UTC; the third row, 1024 seconds later, shows 2:07:04 EST. Read as
  // EDT (05:50 UTC), that row would show 1:07:04 EST.
  const std::string values = ",240,240,240,240,240,240,240,240,0,\"S\"";
  const auto expected = [&](int number) {
    return header_block("Flight #" + std::to_string(number) + " 11/7/21 1:50:0", " 0.28", 512) +
           crlf({BASIC_NAMES, "\"1:50:0\"" + values, "\"1:58:32\"" + values, "\"2:7:4\"" + values});
  };
  TempDir all;
  EXPECT_EQ(convert(all, input, {}, testing::NEW_YORK_TZ).exit_status, 0);
  EXPECT_EQ(read_csv(all, "F00002-MEND.CSV"), expected(2));
  EXPECT_EQ(read_csv(all, "F00004-MEND.CSV"), expected(4));
  // Converting flight 2 or 4 alone must give the same bytes as the full run, where a summer or a
  // winter flight came first.
  for (const char* only : {"-f2", "-f4"}) {
    TempDir alone;
    EXPECT_EQ(convert(alone, input, {only}, testing::NEW_YORK_TZ).exit_status, 0) << only;
    // only[2] is the digit after "-f".
    const std::string name = std::string("F0000") + only[2] + "-MEND.CSV";
    EXPECT_EQ(alone.read(name), all.read(name)) << only;
  }
}

TEST(ConvertCli, DateBefore1970) {
  DataFileSpec input = basic_file({1});
  input.flights[0].date = testdata::pack_date(60, 5, 20);
  TempDir dir;
  const CliResult result = convert(dir, input);
  if (!testing::LOCAL_TIME_BEFORE_1970) {
    // No local time before 1970 on Windows: the flight has no row times and gets no file.
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.output, path_line() + "Flight 1 start time cannot be converted to local time");
    EXPECT_FALSE(dir.exists("F00001-MEND.CSV"));
    return;
  }
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.output, path_line());
  EXPECT_EQ(read_csv(dir, "F00001-MEND.CSV"),
            header_block("Flight #1 5/20/60 10:0:0", " 0.10", 360) +
                crlf({BASIC_NAMES, BASIC_ROW_1, BASIC_ROW_2}));
}

TEST(ConvertCli, RestOfARegionIsIgnored) {
  // 0xFF bytes read as a record would announce more bytes than the region holds.
  const struct {
    RecordSpec record;
    std::vector<uint8_t> rest;
  } cases[] = {
      {RecordSpec().delta(0, 10), {0xFF}},                    // 15 + 6 + 1
      {RecordSpec().delta(0, 10).delta(1, 0), {0xFF, 0xFF}},  // 15 + 7 + 2
      {RecordSpec().delta(0, 10), {0xFF, 0xFF, 0xFF}},        // 15 + 6 + 3
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rest.size());
    DataFileSpec input = basic_file({1});
    input.flights[0].records = {c.record};
    // pad_to_even is off, so the region ends exactly with these bytes. Each sum in the table is
    // even, so the region is still whole words.
    input.flights[0].trailing = c.rest;
    input.flights[0].pad_to_even = false;
    TempDir dir;
    const CliResult result = convert(dir, input);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.output, path_line());
    // A change of 0 for E2 with no scale leaves E2 as NA in the row.
    const std::string e2 = c.record.deltas.count(1) ? "\"NA\"" : "240";
    EXPECT_EQ(
        read_csv(dir, "F00001-MEND.CSV"),
        header_block("Flight #1 6/1/24 10:0:0", " 0.00", 360) +
            crlf({BASIC_NAMES, "\"10:0:0\",250," + e2 + ",240,240,240,240,240,240,10,\"S\""}));
  }
}

TEST(ConvertCli, BothChecksumFormsAreAccepted) {
  const struct {
    const char* version;
    ChecksumForm form;
    uint8_t checksum;
  } cases[] = {
      {"300", ChecksumForm::kXor, 0x07},
      {"300", ChecksumForm::kSum, 0xF7},
      {"299", ChecksumForm::kXor, 0x07},
      {"299", ChecksumForm::kSum, 0xF7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.version) + " " + std::to_string(c.checksum));
    RecordSpec record = RecordSpec().delta(0, 5).delta(1, 0);
    record.form = c.form;
    // The record's own form decides its checksum byte, even though kSum is passed. That is why the
    // cases with the same form get the same byte.
    ASSERT_EQ(testdata::encode_record(record, ChecksumForm::kSum),
              (std::vector<uint8_t>{0x01, 0x00, 0x00, 0x03, 0x05, 0x00, c.checksum}));
    DataFileSpec input = basic_file({1});
    input.firmware_version = c.version;
    input.flights[0].form = c.form;
    input.flights[0].records = {record};
    TempDir dir;
    const CliResult result = convert(dir, input);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.output, path_line());
    const std::string version_line =
        std::string("\"EDM- 700 V ") + c.version + " J.P.Instruments  (C) 1998\"";
    std::string expected =
        header_block("Flight #1 6/1/24 10:0:0", " 0.00", 360) +
        crlf({BASIC_NAMES, "\"10:0:0\",245,\"NA\",240,240,240,240,240,240,5,\"S\""});
    // Replaces the version line in place. Both versions have three characters, so the line keeps
    // its length.
    expected.replace(expected.find("\"EDM-"), version_line.size(), version_line);
    EXPECT_EQ(read_csv(dir, "F00001-MEND.CSV"), expected);
  }
}

TEST(ConvertCli, DifOverSevenCylinders) {
  // C1 to C7, E1 to E8: dif takes E1 to E6 and E7 (slot 24), not E8 (slot 25).
  const uint32_t flags = bits({2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15, 16, 17, 18});
  DataFileSpec input;
  input.feature_flags = flags;
  FlightSpec flight = basic_flight(1);
  flight.flags = flags;
  // E4 falls to 200, the lowest EGT, and E7 rises to 1000, the highest one counted, so DIF is 800.
  // Counting E8 at 2000 would give 1800.
  flight.records = {RecordSpec().change(24, 760).change(25, 1760).change(3, -40)};
  input.flights = {flight};
  TempDir dir;
  const CliResult result = convert(dir, input);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(read_csv(dir, "F00001-MEND.CSV"),
            header_block("Flight #1 6/1/24 10:0:0", " 0.00", 360) +
                crlf({"\"TIME\",\"E1\",\"E2\",\"E3\",\"E4\",\"E5\",\"E6\",\"E7\",\"E8\",\"C1\","
                      "\"C2\",\"C3\",\"C4\",\"C5\",\"C6\",\"C7\",\"DIF\",",
                      "\"10:0:0\",240,240,240,200,240,240,1000,2000,240,240,240,240,240,240,240,"
                      "800,\"S\""}));
}

TEST(ConvertCli, ErrorInALaterFileLeavesEarlierFilesComplete) {
  TempDir dir;
  dir.write("A.DAT", testdata::build_bytes(basic_file({1})));
  DataFileSpec broken = basic_file({2});
  broken.flights[0].records[0].checksum = 0x00;
  dir.write("B.DAT", testdata::build_bytes(broken));
  CliOptions options;
  options.working_dir = dir.path();
  options.env = {{"TZ", "UTC0"}};
  // The checksum error in B.DAT ends the run, so C.DAT, which does not exist, is never named on
  // the output.
  const CliResult result = testing::run_datmend({"A.DAT", "B.DAT", "C.DAT"}, options);
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.output, testing::stdout_text("A.DAT\nB.DAT\n") + "Data checksum failed");
  EXPECT_EQ(dir.list(), sorted({"A.DAT", "B.DAT", "F00001-MEND.CSV", "F00002-MEND.CSV"}));
  EXPECT_EQ(read_csv(dir, "F00001-MEND.CSV"), basic_csv(1));
  // B.DAT's first record fails, so its file has the header lines and names but no rows, and a
  // duration of 0.00.
  EXPECT_EQ(read_csv(dir, "F00002-MEND.CSV"), partial_csv(2, {}));
}

}  // namespace
}  // namespace datmend
