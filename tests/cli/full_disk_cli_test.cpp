// A disk that fills up during a run, end to end: the write that fails may cut a CSV file or
// the flight log anywhere. The log must hold whole lines of completed flights only, and a
// CSV file that was cut must not claim its flight's duration: it keeps " 0.00", so a reader
// can tell it from a complete one. The file-size limit cuts files at a chosen byte; a small
// tmpfs, where the test may mount one, fills up as a real disk does.
#ifndef _WIN32

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/cli_runner.h"
#include "support/data_builder.h"
#include "support/small_disk.h"
#include "support/temp_dir.h"
#include "writer/file_op.h"

namespace datmend {
namespace {

using testdata::DataFileSpec;
using testdata::FlightSpec;
using testdata::RecordSpec;
using testing::CliOptions;
using testing::CliResult;
using testing::TempDir;
using Bytes = std::vector<uint8_t>;

constexpr uint32_t FLAGS = 0x0000787C;  // E1 to E5, C1 to C4

// A flight of `records` records, each after the first repeated `repeat` times.
FlightSpec flight(uint16_t number, int records, uint8_t repeat) {
  FlightSpec described;
  described.flight_number = number;
  described.flags = FLAGS;
  described.date = testdata::pack_date(25, 7, 4);
  described.time = testdata::pack_time(9, 0, 0);
  described.records.push_back(RecordSpec().change(0, 1100).change(8, 120));
  for (int i = 1; i < records; ++i) {
    described.records.push_back(RecordSpec().change(i % 5, i % 2 == 0 ? 3 : -2).repeat(repeat));
  }
  return described;
}

// `count` short flights, but for flight `long_flight`, of `long_records` records of 41
// rows each.
DataFileSpec flights(int count, int long_flight = 0, int long_records = 0) {
  DataFileSpec desc;
  desc.feature_flags = FLAGS;
  for (int i = 1; i <= count; ++i) {
    desc.flights.push_back(i == long_flight ? flight(i, long_records, 40) : flight(i, 2, 0));
  }
  return desc;
}

std::string read_path(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

CliOptions in_dir(const std::string& dir) {
  CliOptions options;
  options.working_dir = dir;
  options.env = {{"TZ", "UTC0"}};
  return options;
}

std::string csv_name(int flight_number) {
  char name[32];
  std::snprintf(name, sizeof name, "F%05d-MEND.CSV", flight_number);
  return name;
}

// What a run without faults writes, by name.
struct GoodFiles {
  std::vector<std::string> csv;  // csv[k] for flight k + 1
  std::string log;
};

GoodFiles good_files(const Bytes& input, size_t count) {
  TempDir dir;
  dir.write("IN.DAT", input);
  const CliResult result = testing::run_datmend({"-l", "IN.DAT"}, in_dir(dir.path()));
  EXPECT_EQ(result.exit_status, 0) << result.output;
  GoodFiles good;
  for (size_t k = 1; k <= count; ++k) good.csv.push_back(dir.read(csv_name(static_cast<int>(k))));
  good.log = dir.read("IN-FLIGHTS.CSV");
  return good;
}

// The file as a flight that never ended leaves it: the duration keeps its placeholder.
std::string unpatched(std::string file) {
  const size_t duration = file.find("\"Duration ");
  EXPECT_NE(duration, std::string::npos);
  if (duration != std::string::npos) file.replace(duration, 15, "\"Duration  0.00");
  return file;
}

// Where each line of a file of CR LF lines ends.
std::vector<size_t> line_ends(const std::string& text) {
  std::vector<size_t> ends;
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) {
    ends.push_back(at + 2);
  }
  return ends;
}

// What the run left, checked against the complete files: the log is whole lines of the
// good log; every CSV file is complete, or (the one in progress) a start of its unpatched
// self. Counts the flights whose CSV file is complete and whether one was cut.
struct Outcome {
  size_t complete_csv = 0;
  size_t logged = 0;  // flight lines in the log
  bool csv_cut = false;
};

Outcome check_outputs(const std::string& dir, const GoodFiles& good, const std::string& label) {
  namespace fs = std::filesystem;
  Outcome outcome;
  const std::string log_path = dir + "/IN-FLIGHTS.CSV";
  if (fs::exists(log_path)) {
    const std::string log = read_path(log_path);
    EXPECT_TRUE(good.log.compare(0, log.size(), log) == 0) << label << "\n" << log;
    EXPECT_TRUE(log.empty() || log.ends_with("\r\n")) << label << " ends in a part of a line";
    outcome.logged = line_ends(log).size() > 0 ? line_ends(log).size() - 1 : 0;
  }
  for (size_t k = 0; k < good.csv.size(); ++k) {
    const std::string path = dir + "/" + csv_name(static_cast<int>(k + 1));
    if (!fs::exists(path)) continue;
    const std::string csv = read_path(path);
    if (csv == good.csv[k]) {
      ++outcome.complete_csv;
      continue;
    }
    outcome.csv_cut = true;
    const std::string expected = unpatched(good.csv[k]);
    // Not EXPECT_EQ: a failure would print the whole file.
    EXPECT_LT(csv.size(), expected.size()) << label << ", flight " << k + 1;
    EXPECT_TRUE(expected.compare(0, csv.size(), csv) == 0)
        << label << ", flight " << k + 1 << " is no start of its file:\n"
        << csv.substr(0, 400);
  }
  // A flight's line follows its complete CSV file, and only the last may lack its line.
  EXPECT_LE(outcome.logged, outcome.complete_csv) << label;
  return outcome;
}

// The file-size limit cuts the log at chosen bytes: inside its column-name line, and inside,
// at and just past the end of a line, of the first line that a limit larger than the CSV
// files reaches and of the last but one.
TEST(FullDiskCli, LogKeepsWholeLinesAtEveryCut) {
  constexpr size_t COUNT = 12;
  const Bytes input = testdata::build_bytes(flights(COUNT));
  const GoodFiles good = good_files(input, COUNT);
  size_t largest_csv = 0;
  for (const std::string& csv : good.csv) largest_csv = std::max(largest_csv, csv.size());
  const std::vector<size_t> ends = line_ends(good.log);
  ASSERT_EQ(ends.size(), COUNT + 1);

  // The first line that a limit above every CSV file's size reaches, and the last but one.
  size_t first = 1;
  while (first < ends.size() && ends[first - 1] <= largest_csv) ++first;
  ASSERT_LT(first + 2, ends.size()) << "too few lines beyond the CSV files' size";
  std::vector<size_t> limits = {ends[0] / 2};
  for (const size_t line : {first, ends.size() - 2}) {
    for (const size_t limit : {ends[line] - 1, ends[line], ends[line] + 1}) limits.push_back(limit);
    limits.push_back((ends[line - 1] + ends[line]) / 2);
  }

  for (const size_t limit : limits) {
    const std::string label = "limit " + std::to_string(limit);
    TempDir dir;
    dir.write("IN.DAT", input);
    CliOptions options = in_dir(dir.path());
    options.file_size_limit = limit;
    const CliResult result = testing::run_datmend({"-l", "IN.DAT"}, options);
    EXPECT_EQ(result.exit_status, 1) << label;
    EXPECT_EQ(result.output, "IN.DAT\nError writing output file.\nFile too large") << label;
    const Outcome outcome = check_outputs(dir.path(), good, label);
    // Every line that fits is there.
    size_t whole = 0;
    while (whole < ends.size() && ends[whole] <= limit) ++whole;
    EXPECT_EQ(dir.read("IN-FLIGHTS.CSV"), good.log.substr(0, whole == 0 ? 0 : ends[whole - 1]))
        << label;
    // The flight whose line failed is complete all the same; none follows it.
    EXPECT_EQ(outcome.complete_csv, whole == 0 ? 0 : whole) << label;
    EXPECT_FALSE(outcome.csv_cut) << label;
    EXPECT_EQ(dir.read_bytes("IN.DAT"), input);
  }
}

// A short flight's CSV file goes out in one write at the flight's end; the duration is
// patched in only once every row is on disk. Cut before, inside and after the duration
// line, one byte short of the end, and in a long flight's file, which goes out in blocks:
// at the end of its first block, inside its last and one byte short of its end.
TEST(FullDiskCli, CutCsvFileKeepsTheDurationPlaceholder) {
  const Bytes input = testdata::build_bytes(flights(2, 2, 200));
  const GoodFiles good = good_files(input, 2);
  const std::string& first = good.csv[0];
  const size_t duration = first.find("\"Duration ");
  ASSERT_NE(duration, std::string::npos);
  const size_t duration_end = first.find("\r\n", duration) + 2;
  ASSERT_GT(good.csv[1].size(), BLOCK_BYTES + first.size());
  struct Case {
    const char* label;
    size_t limit;
    size_t complete;  // CSV files complete before the cut
  };
  const Case cases[] = {
      {"before the duration line", duration - 10, 0},
      {"inside the duration", duration + 12, 0},
      {"after the duration line", duration_end + 5, 0},
      {"one byte short", first.size() - 1, 0},
      {"the long flight's first block", BLOCK_BYTES, 1},
      {"inside the long flight's last block", BLOCK_BYTES + 1000, 1},
      {"one byte short of the long flight", good.csv[1].size() - 1, 1},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.write("IN.DAT", input);
    CliOptions options = in_dir(dir.path());
    options.file_size_limit = c.limit;
    const CliResult result = testing::run_datmend({"IN.DAT"}, options);
    EXPECT_EQ(result.exit_status, 1) << c.label;
    EXPECT_EQ(result.output, "IN.DAT\nError writing output file.\nFile too large") << c.label;
    const Outcome outcome = check_outputs(dir.path(), good, c.label);
    EXPECT_EQ(outcome.complete_csv, c.complete) << c.label;
    EXPECT_TRUE(outcome.csv_cut) << c.label;
    const std::string cut = dir.read(csv_name(static_cast<int>(c.complete + 1)));
    EXPECT_EQ(cut.size(), c.limit) << c.label;
  }
}

// A tmpfs a page smaller at each run, from enough for the whole run down: the disk fills up
// in the middle of whatever is being written, from the last CSV file back through a long
// flight's file to a line of the log. A size must cut the log's line of a flight whose CSV
// file is complete, and one must cut a CSV file part-way.
TEST(FullDiskCli, SmallTmpfsAPageSmallerEachRun) {
  constexpr size_t COUNT = 40;
  const Bytes input = testdata::build_bytes(flights(COUNT, 38, 15));
  const GoodFiles good = good_files(input, COUNT);
  size_t pages = (input.size() + good.log.size()) / testing::page_bytes() + 2;
  for (const std::string& csv : good.csv) pages += csv.size() / testing::page_bytes() + 1;

  bool line_lost = false;
  bool csv_cut = false;
  for (; pages > 0 && !(line_lost && csv_cut); --pages) {
    const std::string label = std::to_string(pages) + " pages";
    TempDir dir;
    std::filesystem::create_directory(dir.file("disk"));
    testing::SmallDisk disk(dir.file("disk"), pages);
    if (!disk.mounted()) GTEST_SKIP() << "no tmpfs may be mounted here";
    try {
      dir.write("disk/IN.DAT", input);
    } catch (const std::exception&) {
      break;  // the input alone fills the disk
    }
    const CliResult result = testing::run_datmend({"-l", "IN.DAT"}, in_dir(dir.file("disk")));
    if (result.exit_status == 0) {
      EXPECT_EQ(dir.read("disk/IN-FLIGHTS.CSV"), good.log) << label;
      continue;
    }
    EXPECT_EQ(result.exit_status, 1) << label;
    EXPECT_EQ(result.output, "IN.DAT\nError writing output file.\nNo space left on device")
        << label;
    const Outcome outcome = check_outputs(dir.file("disk"), good, label);
    if (outcome.logged < outcome.complete_csv && outcome.logged > 0) line_lost = true;
    if (outcome.csv_cut) csv_cut = true;
  }
  EXPECT_TRUE(line_lost) << "no size made the log's line the write that failed";
  EXPECT_TRUE(csv_cut) << "no size cut a CSV file part-way";
}

}  // namespace
}  // namespace datmend

#endif  // _WIN32
