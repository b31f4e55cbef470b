// The chart pages of "-p" end to end: the real program on data files made by the test-data
// builder and on the samples; which pages it leaves behind, and the data inside them.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/cli_runner.h"
#include "support/data_builder.h"
#include "support/page_json.h"
#include "support/temp_dir.h"

namespace datmend {
namespace {

using testdata::DataFileSpec;
using testdata::FlightSpec;
using testdata::RecordSpec;
using testing::CliOptions;
using testing::CliResult;
using testing::count_of;
using testing::json_array;
using testing::json_arrays;
using testing::page_data;
using testing::run_in;
using testing::sorted;
using testing::TempDir;

constexpr const char* DAT = "R260511.DAT";

// E1 to E4, C1 to C4 and DIF, with "MARK".
constexpr uint32_t FLAGS = 0x783D;

FlightSpec flight(uint16_t number, std::vector<RecordSpec> records) {
  FlightSpec built;
  built.flight_number = number;
  built.flags = FLAGS;
  built.date = testdata::pack_date(26, 5, 11);
  built.time = testdata::pack_time(9, 5, 0);
  built.records = std::move(records);
  return built;
}

DataFileSpec three_flights() {
  DataFileSpec input;
  input.feature_flags = FLAGS;
  for (uint16_t number : {1, 2, 3}) {
    input.flights.push_back(
        flight(number, {RecordSpec().change(0, 5), RecordSpec().repeat(2).change(8, -3)}));
  }
  return input;
}

TEST(PagesCli, PagesBesideTheCsvFilesForTheConvertedFlights) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> files;  // besides the data file
  } cases[] = {
      {"-p",
       {"-p", DAT},
       {"F00001-MEND.CSV", "F00001-MEND.HTML", "F00002-MEND.CSV", "F00002-MEND.HTML",
        "F00003-MEND.CSV", "F00003-MEND.HTML", "R260511-FLIGHTS.HTML"}},
      {"-s -p -f2",
       {"-s", "/P", "-f2", DAT},
       {"F00002.CSV", "F00002.HTML", "R260511-FLIGHTS.HTML"}},
      {"-p -f9 (no such flight)", {"-p", "-f9", DAT}, {}},
      {"-p -r", {"-p", "-r", DAT}, {"R260511-MEND.DAT"}},
      {"-p after the file", {DAT, "-p"}, {"F00001-MEND.CSV", "F00002-MEND.CSV", "F00003-MEND.CSV"}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.write(DAT, testdata::build_bytes(three_flights()));
    const CliResult result = run_in(dir, c.args);
    EXPECT_EQ(result.exit_status, 0) << c.name << "\n" << result.output;
    std::vector<std::string> expected = c.files;
    expected.push_back(DAT);
    EXPECT_EQ(dir.list(), sorted(expected)) << c.name;
  }
}

TEST(PagesCli, PagesGoBesideAnInputInAnotherDirectory) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("logs"));
  dir.write("logs/" + std::string(DAT), testdata::build_bytes(three_flights()));
  const CliResult result = run_in(dir, {"-p", "-f3", "logs/" + std::string(DAT)});
  EXPECT_EQ(result.exit_status, 0) << result.output;
  EXPECT_TRUE(dir.exists("logs/F00003-MEND.HTML"));
  const std::string list = page_data(dir.read("logs/R260511-FLIGHTS.HTML"), "flights-data");
  EXPECT_NE(list.find("\"page\":\"F00003-MEND.HTML\""), std::string::npos) << list;
  // The chart page links back to it by its name alone.
  const std::string data = page_data(dir.read("logs/F00003-MEND.HTML"), "flight-data");
  EXPECT_NE(data.find("\"flights_page\":\"R260511-FLIGHTS.HTML\""), std::string::npos) << data;
}

// A damaged second flight ends the run: the first flight's page stays, the second leaves no
// page and no temporary file (an older page of its name stays as it was), and the page of
// the file's flights lists the first alone.
TEST(PagesCli, AFailedFlightLeavesNoPage) {
  for (const bool older_page : {false, true}) {
    DataFileSpec input = three_flights();
    input.flights[1].records[1].checksum = 0x00;
    TempDir dir;
    dir.write(DAT, testdata::build_bytes(input));
    if (older_page) dir.write("F00002-MEND.HTML", std::string("an older page"));
    const CliResult result = run_in(dir, {"-p", DAT});
    EXPECT_EQ(result.exit_status, 1) << result.output;
    std::vector<std::string> files = {DAT, "F00001-MEND.CSV", "F00001-MEND.HTML", "F00002-MEND.CSV",
                                      "R260511-FLIGHTS.HTML"};
    if (older_page) files.push_back("F00002-MEND.HTML");
    EXPECT_EQ(dir.list(), sorted(files)) << older_page;
    if (older_page) {
      EXPECT_EQ(dir.read("F00002-MEND.HTML"), "an older page");
    }
    const std::string list = page_data(dir.read("R260511-FLIGHTS.HTML"), "flights-data");
    EXPECT_EQ(count_of(list, "\"page\":"), 1u) << list;
    EXPECT_NE(list.find("\"flight\":1,"), std::string::npos) << list;
  }
}

// Rows of the start values: the repeat counts of `rows` rows, in records of at most 256,
// with a value that rises in every record, so each step of a thinned flight has a range.
std::vector<RecordSpec> many_rows(int rows) {
  std::vector<RecordSpec> records;
  for (int record = 0; rows > 0; rows -= 256, ++record) {
    const int repeats = std::min(rows, 256) - 1;
    records.push_back(RecordSpec().repeat(static_cast<uint8_t>(repeats)).change(0, 1));
  }
  return records;
}

// A flight of up to 100,000 rows keeps every row; a longer one is thinned for drawing.
TEST(PagesCli, LongFlightsAreThinned) {
  const struct {
    int rows;
    bool thinned;
  } cases[] = {{100000, false}, {100001, true}, {300000, true}};
  for (const auto& c : cases) {
    DataFileSpec input;
    input.feature_flags = FLAGS;
    input.flights.push_back(flight(5, many_rows(c.rows)));
    TempDir dir;
    dir.write(DAT, testdata::build_bytes(input));
    const CliResult result = run_in(dir, {"-p", DAT});
    ASSERT_EQ(result.exit_status, 0) << result.output;
    const std::string data = page_data(dir.read("F00005-MEND.HTML"), "flight-data");
    EXPECT_EQ(data.find("\"thinned\":true") != std::string::npos, c.thinned) << c.rows;
    EXPECT_NE(data.find("\"rows\":" + std::to_string(c.rows) + ","), std::string::npos) << c.rows;
    const size_t time = data.find("\"time\":[");
    const std::string times = data.substr(time, data.find(']', time) - time);
    const size_t points = count_of(times, ",") + 1;
    if (c.thinned) {
      EXPECT_LT(points, 100000u) << c.rows;
      EXPECT_GT(points, 30000u) << c.rows;
    } else {
      EXPECT_EQ(points, static_cast<size_t>(c.rows));
    }
  }
}

// ---- The data of the samples' pages against their CSV files.

std::vector<std::string> split(std::string_view text, std::string_view separator) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (size_t at = text.find(separator); at != std::string_view::npos;
       at = text.find(separator, from)) {
    parts.emplace_back(text.substr(from, at - from));
    from = at + separator.size();
  }
  parts.emplace_back(text.substr(from));
  return parts;
}

int seconds_of(const std::string& hms) {
  const std::vector<std::string> parts = split(hms, ":");
  return std::stoi(parts[0]) * 3600 + std::stoi(parts[1]) * 60 + std::stoi(parts[2]);
}

// Every chart page of the samples holds its CSV file's rows: the column names, one time per
// row (the CSV's time of day from the start), every value as the CSV prints it with null
// for "NA", and the marked rows.
TEST(PagesCli, TheSamplesPagesHoldTheirCsvRows) {
  TempDir dir;
  for (const char* sample : {"single.DAT", "twin.DAT"}) {
    dir.write(sample, testdata::read_file(std::string(DATMEND_SOURCE_DIR) + "/examples/" + sample));
  }
  const CliResult result = run_in(dir, {"-p", "single.DAT", "twin.DAT"});
  ASSERT_EQ(result.exit_status, 0) << result.output;
  int pages = 0;
  for (const std::string& name : dir.list()) {
    if (!name.ends_with("-MEND.CSV")) continue;
    ++pages;
    const std::string page = dir.read(name.substr(0, name.size() - 4) + ".HTML");
    const std::string data = page_data(page, "flight-data");
    const std::vector<std::string> lines = split(dir.read(name), "\r\n");
    ASSERT_GT(lines.size(), 8u) << name;

    std::vector<std::string> names = split(lines[6], ",");
    names.erase(names.begin());  // "TIME"
    while (!names.empty() && (names.back().empty() || names.back() == "\"MARK\"")) {
      names.pop_back();
    }
    EXPECT_EQ(json_array(data, "columns"), names) << name;

    const std::vector<std::string> times = json_array(data, "time");
    const std::vector<std::vector<std::string>> values = json_arrays(data, "values");
    ASSERT_EQ(values.size(), names.size()) << name;
    const size_t start = data.find("\"start\":\"") + 9;
    const int start_second = seconds_of(data.substr(start, 8));
    std::vector<std::string> marks;
    size_t rows = 0;
    for (size_t line = 7; line < lines.size() && !lines[line].empty(); ++line, ++rows) {
      const std::vector<std::string> fields = split(lines[line], ",");
      const std::string where = name + " row " + std::to_string(rows);
      ASSERT_EQ(fields.size(), names.size() + 2) << where;
      ASSERT_LT(rows, times.size()) << where;
      const int clock = seconds_of(fields[0].substr(1, fields[0].size() - 2));
      EXPECT_EQ((start_second + std::stoi(times[rows])) % 86400, clock) << where;
      for (size_t c = 0; c < names.size(); ++c) {
        const std::string expected = fields[c + 1] == "\"NA\"" ? "null" : fields[c + 1];
        ASSERT_LT(rows, values[c].size()) << where;
        EXPECT_EQ(values[c][rows], expected) << where << " column " << names[c];
      }
      if (fields.back() == "\"S\"") marks.push_back(std::to_string(rows));
    }
    EXPECT_EQ(times.size(), rows) << name;
    for (const std::vector<std::string>& column : values) EXPECT_EQ(column.size(), rows) << name;
    EXPECT_EQ(json_array(data, "marks"), marks) << name;
  }
  EXPECT_EQ(pages, 5);
}

}  // namespace
}  // namespace datmend
