// The flight log ("-l") end to end: the real program on data files made by the test-data
// builder, with whole log files compared.
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "support/cli_runner.h"
#include "support/data_builder.h"
#include "support/temp_dir.h"
#include "support/time_zones.h"

namespace datmend {
namespace {

using testdata::DataFileSpec;
using testdata::FlightSpec;
using testdata::RecordSpec;
using testing::CliOptions;
using testing::CliResult;
using testing::sorted;
using testing::TempDir;

constexpr const char* NAMES =
    "file,aircraft,model,flight,date,start,utc_offset,start_utc,duration_s,interval_s,rows,"
    "oat_unit,EGT_max,EGT_max_at,CHT_max,CHT_max_at,DIF_max,OIL_min,OIL_max,OAT_min,OAT_max,"
    "BAT_min,BAT_max,FF_max,fuel_used,RPM_max,MAP_max,marks,na_fields,CHT_spread_max,CHT_over_s,"
    "OIL_over_s,CHT_cool_max,CHT_cool_at,sweeps,gami_spread,probes\r\n";

uint32_t bits(std::initializer_list<int> numbers) {
  uint32_t flags = 0;
  for (int n : numbers) flags |= 1u << n;
  return flags;
}

// Runs the program in `dir` with the time zone of New York.
// The log's local fields are those of New York here.
CliResult run_in_new_york(const TempDir& dir, const std::vector<std::string>& args) {
  return testing::run_in(dir, args, testing::NEW_YORK_TZ);
}

std::string stdout_of(const std::string& lines) { return testing::stdout_text(lines); }

// Single engine, four cylinders: E1-E4, C1-C4, OIL, DIF, OAT, BAT, FF, USD, MARK. Every slot
// starts at 240; the second record repeats the first row twice before its own.
FlightSpec single_flight(uint16_t number) {
  FlightSpec flight;
  flight.flight_number = number;
  flight.flags = bits({0, 2, 3, 4, 5, 11, 12, 13, 14, 20, 25, 27});
  flight.date = testdata::pack_date(26, 5, 11);
  flight.time = testdata::pack_time(9, 5, 0);
  RecordSpec first;
  first.change(0, 1000).change(1, 1010).change(2, 990).change(3, 1000);  // 1240 1250 1230 1240
  first.change(8, 100).change(9, 110).change(10, 105).change(11, 100);   // 340 350 345 340
  first.change(15, -55).change(21, -250).change(20, -100);               // OIL 185, OAT -10, BAT 14
  first.change(23, -145).change(22, -240).change(16, -240);              // FF 9.5, USD 0, no mark
  RecordSpec second;
  second.repeat(2).change(0, 20).change(21, 15).change(20, 3);  // E1 1260, OAT 5, BAT 14.3
  second.change(23, 5).change(22, 12).change(16, 1);            // FF 10, USD 1.2, mark
  RecordSpec third;
  third.change(2, 30).not_available(9).change(16, -1);  // E3 1260, C2 NA, no mark
  third.change(22, 3).change(15, 2).change(20, -5);     // USD 1.5, OIL 187, BAT 13.8
  flight.records = {first, second, third};
  return flight;
}

const std::string SINGLE_LINE =
    "R260511.JPI,N12345,700,1,2026-05-11,09:05:00,-04:00,2026-05-11T13:05:00Z,24,6,5,F,"
    "1260,E1,350,C2,30,185,187,-10,5,13.8,14.3,10,1.5,,,1,1,10,0,0,,,0,,C2\r\n";

DataFileSpec single_file(std::initializer_list<uint16_t> numbers) {
  DataFileSpec input;
  input.feature_flags = bits({0, 2, 3, 4, 5, 11, 12, 13, 14, 20, 25, 27});
  for (uint16_t number : numbers) input.flights.push_back(single_flight(number));
  return input;
}

// The line of single_flight(number).
std::string single_line(uint16_t number) {
  std::string line = SINGLE_LINE;
  line.replace(line.find(",1,2026"), 3, "," + std::to_string(number) + ",");
  return line;
}

TEST(FlightLogCli, SingleEngineFlight) {
  TempDir dir;
  dir.write("R260511.JPI", testdata::build_bytes(single_file({1})));
  const CliResult result = run_in_new_york(dir, {"-l", "R260511.JPI"});
  EXPECT_EQ(result.output, stdout_of("R260511.JPI\n"));
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(dir.read("R260511-FLIGHTS.CSV"), NAMES + SINGLE_LINE);
  EXPECT_EQ(dir.list(), sorted({"F00001-MEND.CSV", "R260511-FLIGHTS.CSV", "R260511.JPI"}));
}

TEST(FlightLogCli, RepeatRowsBeforeTheFirstRecord) {
  // Two rows of the start values (every slot 240, a mark, DIF 0) come before the first
  // record's own row; they count like every other row.
  DataFileSpec input = single_file({1});
  input.flights[0].records[0].repeat(2);
  TempDir dir;
  dir.write("R260511.JPI", testdata::build_bytes(input));
  ASSERT_EQ(run_in_new_york(dir, {"-l", "R260511.JPI"}).exit_status, 0);
  EXPECT_EQ(dir.read("R260511-FLIGHTS.CSV"),
            std::string(NAMES) +
                "R260511.JPI,N12345,700,1,2026-05-11,09:05:00,-04:00,2026-05-11T13:05:00Z,36,6,7,F,"
                "1260,E1,350,C2,30,185,240,-10,240,13.8,24,24,-22.5,,,3,1,10,0,0,,,0,,"
                "E1 E2 E3 E4 C2\r\n");
}

TEST(FlightLogCli, TwinFlight) {
  // LE1, LE2, LC1, LC2, LOIL, LDIF, LFF, LUSD, RE1, RE2, RC1, RC2, ROIL, RDIF, OAT, RFF,
  // RUSD, BAT, MAP, MARK.
  const uint32_t flags = bits({0, 2, 3, 11, 12, 20, 25, 27, 30});
  FlightSpec flight;
  flight.flight_number = 42;
  flight.flags = flags;
  flight.unit_flags = 0;
  flight.date = testdata::pack_date(26, 1, 2);
  flight.time = testdata::pack_time(22, 30, 0);
  RecordSpec first;
  first.change(0, 1100).change(1, 1100).change(24, 1100).change(25, 1160);
  first.change(8, 100).change(9, 100).change(32, 120).change(33, 100);
  first.change(15, -50).change(39, -52).change(23, -140).change(47, -142);
  first.change(22, -240).change(46, -200).change(21, -240).change(20, -100);
  first.change(40, -10).change(16, -240);
  RecordSpec second;
  second.change(24, 60).change(9, 25).change(22, 5).change(46, 4);
  second.change(21, -3).change(40, 5).change(23, 2);
  flight.records = {first, second};
  DataFileSpec input;
  input.model = 760;
  input.feature_flags = flags;
  input.flights = {flight};

  TempDir dir;
  dir.write("TWIN.DAT", testdata::build_bytes(input));
  const CliResult result = run_in_new_york(dir, {"-l", "TWIN.DAT"});
  EXPECT_EQ(result.exit_status, 0);
  // The start is 22:30 local, 03:30 UTC on the next day; RE2 reaches 1400 before RE1.
  EXPECT_EQ(dir.read("TWIN-FLIGHTS.CSV"),
            std::string(NAMES) +
                "TWIN.DAT,N12345,760,42,2026-01-02,22:30:00,-05:00,2026-01-03T03:30:00Z,6,6,2,C,"
                "1400,RE2,365,LC2,60,188,190,-3,0,14,14,10.2,0.9,,23.5,0,0,25,0,0,,,0,,\r\n");
}

TEST(FlightLogCli, FlightWithoutRowsAndAircraftNumberToQuote) {
  DataFileSpec input = single_file({5, 6});
  input.flights[0].records.clear();
  input.flights[0].interval = 1;  // out of range: the rows would use 6
  input.aircraft_number = "N1,\"A\"";
  TempDir dir;
  dir.write("R1.DAT", testdata::build_bytes(input));
  const CliResult result = run_in_new_york(dir, {"-l", "R1.DAT"});
  EXPECT_EQ(result.exit_status, 0);
  std::string second = single_line(6);
  second.replace(0, std::string("R260511.JPI,N12345").size(), "R1.DAT,\"N1,\"\"A\"\"\"");
  EXPECT_EQ(dir.read("R1-FLIGHTS.CSV"),
            std::string(NAMES) +
                "R1.DAT,\"N1,\"\"A\"\"\",700,5,2026-05-11,09:05:00,-04:00,2026-05-11T13:05:00Z,"
                "0,6,0,F,,,,,,,,,,,,,,,,0,0,,0,0,,,0,,\r\n" +
                second);
}

TEST(FlightLogCli, RunStoppedByADamagedSecondFlight) {
  DataFileSpec input = single_file({1, 2, 3});
  input.flights[1].records[2].checksum = 0x00;
  TempDir dir;
  dir.write("R260511.JPI", testdata::build_bytes(input));
  const CliResult result = run_in_new_york(dir, {"-l", "R260511.JPI"});
  EXPECT_EQ(result.output, stdout_of("R260511.JPI\nData checksum failed"));
  EXPECT_EQ(result.exit_status, 1);
  // Flight 2's CSV file keeps the rows before the damage; the log holds nothing of it.
  EXPECT_EQ(dir.read("R260511-FLIGHTS.CSV"), NAMES + single_line(1));
  EXPECT_EQ(dir.list(),
            sorted({"F00001-MEND.CSV", "F00002-MEND.CSV", "R260511-FLIGHTS.CSV", "R260511.JPI"}));
}

TEST(FlightLogCli, SwitchesAroundTheLog) {
  TempDir dir;
  dir.write("A.DAT", testdata::build_bytes(single_file({1, 2, 3})));
  dir.write("B.DAT", testdata::build_bytes(single_file({7})));
  dir.write("C.DAT", testdata::build_bytes(single_file({8})));
  dir.write("A-FLIGHTS.CSV", std::string(5000, 'x'));

  // "-f#" limits the log to the flights converted; "-s" leaves its name alone; an older log
  // is replaced; a file before "-l" gets none.
  const CliResult result =
      run_in_new_york(dir, {"C.DAT", "-s", "-l", "-f2", "A.DAT", "-f0", "B.DAT"});
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(dir.read("A-FLIGHTS.CSV"),
            NAMES + single_line(2).replace(0, std::string("R260511.JPI").size(), "A.DAT"));
  EXPECT_EQ(dir.read("B-FLIGHTS.CSV"),
            NAMES + single_line(7).replace(0, std::string("R260511.JPI").size(), "B.DAT"));
  EXPECT_FALSE(dir.exists("C-FLIGHTS.CSV"));

  // A flight number that the file lacks: the log of the flights before stays as it was.
  const std::string before = dir.read("B-FLIGHTS.CSV");
  const std::vector<std::string> selection =
      DATMEND_PAGES ? std::vector<std::string>{"-l", "-p", "-f9", "B.DAT"}
                    : std::vector<std::string>{"-l", "-f9", "B.DAT"};
  ASSERT_EQ(run_in_new_york(dir, selection).exit_status, 0);
  EXPECT_EQ(dir.read("B-FLIGHTS.CSV"), before);
  EXPECT_FALSE(dir.exists("B-FLIGHTS.HTML"));

  // With "-r" no flight is converted and no log is written.
  ASSERT_EQ(run_in_new_york(dir, {"-l", "-r", "C.DAT"}).exit_status, 0);
  EXPECT_FALSE(dir.exists("C-FLIGHTS.CSV"));
  EXPECT_TRUE(dir.exists("C-MEND.DAT"));
}

TEST(FlightLogCli, FileWithoutFlightsAndUnwritableLog) {
  TempDir dir;
  dir.write("E.DAT", testdata::build_bytes(DataFileSpec{}));
  ASSERT_EQ(run_in_new_york(dir, {"-l", "E.DAT"}).exit_status, 0);
  EXPECT_EQ(dir.read("E-FLIGHTS.CSV"), NAMES);

  // A directory stands where the log would go: the run ends before any flight.
  dir.write("R260511.JPI", testdata::build_bytes(single_file({1})));
  std::filesystem::create_directory(dir.file("R260511-FLIGHTS.CSV"));
  const CliResult result = run_in_new_york(dir, {"-l", "R260511.JPI"});
  EXPECT_EQ(result.exit_status, 1);
  const std::string message =
      stdout_of("R260511.JPI\nUnable to open output file R260511-FLIGHTS.CSV:\n");
  EXPECT_EQ(result.output.substr(0, message.size()), message);
  EXPECT_FALSE(dir.exists("F00001-MEND.CSV"));
}

}  // namespace
}  // namespace datmend
