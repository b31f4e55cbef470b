// Whole runs converted on one thread and on two: the directory tree, standard output and
// the exit status must be the same, byte for byte, whether flights complete, fail part-way
// or cannot get their file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/fatal_error.h"
#include "driver/run.h"
#include "support/captured_stdout.h"
#include "support/data_builder.h"
#include "support/pages_build.h"
#include "support/temp_dir.h"
#include "support/time_zones.h"

namespace datmend {
namespace {

namespace fs = std::filesystem;
using testdata::DataFileSpec;
using testdata::FlightSpec;
using testdata::RecordSpec;
using testing::TempDir;
using Bytes = std::vector<uint8_t>;

constexpr int64_t kNow = 1709632800;  // line 1 of every CSV file
// E1-E6, C1-C6, OIL, OAT, BAT, FF, USD, MARK.
constexpr uint32_t kFlags = 0x0A11F8FD;

// The output as captured in-process: the capture takes the bytes before any text-stream
// translation, so line feeds stay line feeds on every system.
std::string printed(std::string text) { return text; }

struct RunOutcome {
  int status = 0;
  std::string out;
  // Every entry below the directory: a file's bytes, or "<directory>".
  std::map<std::string, std::string> tree;
};

std::map<std::string, std::string> tree_of(const TempDir& dir) {
  std::map<std::string, std::string> tree;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir.path())) {
    const std::string name = fs::relative(entry.path(), dir.path()).generic_string();
    tree[name] = entry.is_directory() ? "<directory>" : dir.read(name);
  }
  return tree;
}

// The run that main makes of `args` in `dir`, with `threads` converting flights.
RunOutcome run_in(const TempDir& dir, unsigned threads, const std::vector<std::string>& args) {
  RunState run;
  run.conversion.threads = threads;
  run.conversion.small_file_bytes = 0;  // workers for any file of two flights or more
  run.conversion.settings.fixed_now = kNow;
  std::vector<const char*> argv = {"datmend"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  RunOutcome outcome;
  const fs::path before = fs::current_path();
  fs::current_path(dir.path());
  outcome.out = testing::captured_stdout(
      [&] { outcome.status = run_to_end(run, static_cast<int>(argv.size()), argv.data()); });
  fs::current_path(before);
  outcome.tree = tree_of(dir);
  return outcome;
}

struct ThreadCase {
  std::string label;
  std::vector<std::pair<std::string, Bytes>> inputs;
  std::vector<std::string> directories;  // made before the run
  std::vector<std::string> args;
};

RunOutcome run_case(const ThreadCase& c, unsigned threads) {
  TempDir dir;
  for (const auto& [name, bytes] : c.inputs) dir.write(name, bytes);
  for (const std::string& name : c.directories) fs::create_directory(dir.file(name));
  return run_in(dir, threads, c.args);
}

// Runs the case on one thread and on two and expects the same outcome; returns the latter.
RunOutcome expect_same_on_two_threads(const ThreadCase& c) {
  const RunOutcome one = run_case(c, 1);
  const RunOutcome two = run_case(c, 2);
  EXPECT_EQ(two.status, one.status) << c.label;
  EXPECT_EQ(two.out, one.out) << c.label;
  std::vector<std::string> names_one;
  std::vector<std::string> names_two;
  for (const auto& entry : one.tree) names_one.push_back(entry.first);
  for (const auto& entry : two.tree) names_two.push_back(entry.first);
  EXPECT_EQ(names_two, names_one) << c.label;
  for (const auto& [name, bytes] : one.tree) {
    const auto other = two.tree.find(name);
    if (other == two.tree.end()) continue;
    // Whole files compared, without printing megabytes when they differ.
    EXPECT_TRUE(other->second == bytes) << c.label << ": " << name << " has "
                                        << other->second.size() << " bytes, not " << bytes.size();
  }
  return two;
}

// A flight of about `records` x 60 rows: long ones fill many blocks of output.
FlightSpec flight_of(uint16_t number, int records) {
  FlightSpec flight;
  flight.flight_number = number;
  flight.flags = kFlags;
  flight.date = testdata::pack_date(24, 6, 1);
  flight.time = testdata::pack_time(10, number % 60, 0);
  for (int i = 0; i < records; ++i) {
    RecordSpec record;
    record.change(i % 6, i % 2 == 0 ? 7 : -5).change(8 + i % 6, i % 3 - 1);
    if (i == 0) record.change(0, 1200).change(8, 200);
    if (i % 9 == 4) record.not_available(13);
    record.repeat(static_cast<uint8_t>(i % 5 == 0 ? 255 : i % 4));
    flight.records.push_back(record);
  }
  return flight;
}

// Flights of every size: short, long (far beyond what a worker may run ahead), without
// rows, and with one record.
DataFileSpec mixed_flights(uint16_t first_number = 1) {
  DataFileSpec input;
  input.model = 830;
  input.feature_flags = kFlags;
  const int records[] = {3, 700, 40, 0, 900, 1, 120, 5};
  for (int i = 0; i < 8; ++i) {
    input.flights.push_back(flight_of(static_cast<uint16_t>(first_number + i), records[i]));
  }
  return input;
}

ThreadCase one_file(std::string label, const DataFileSpec& input,
                    std::vector<std::string> args = {"IN.DAT"}) {
  return {std::move(label), {{"IN.DAT", testdata::build_bytes(input)}}, {}, std::move(args)};
}

class RunThreadsTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::set_time_zone("UTC0"); }

 private:
  testing::ScopedTimeZone zone_;
};

TEST_F(RunThreadsTest, CompleteRunsAreTheSame) {
  DATMEND_SKIP_WITHOUT_PAGES();
  DataFileSpec twin = mixed_flights();
  twin.model = TWIN_MODEL;
  twin.firmware_version = "200";
  ThreadCase two_files =
      one_file("two files whose flights share numbers", mixed_flights(), {"*.DAT", "-s", "B.DAT"});
  two_files.inputs = {{"A.DAT", testdata::build_bytes(mixed_flights())},
                      {"B.DAT", testdata::build_bytes(mixed_flights(4))}};
  const ThreadCase cases[] = {
      one_file("flights of every size", mixed_flights()),
      one_file("with the flight log", mixed_flights(), {"-l", "IN.DAT"}),
      one_file("with the log and the chart pages", mixed_flights(), {"-l", "-p", "IN.DAT"}),
      one_file("twin", twin),
      one_file("-s and one flight", mixed_flights(), {"-s", "-f5", "IN.DAT"}),
      one_file("a flight number that no flight has", mixed_flights(), {"-f99", "IN.DAT"}),
      two_files,
  };
  two_files.args.insert(two_files.args.begin(), {"-l", "-p"});
  expect_same_on_two_threads(two_files);
  for (const ThreadCase& c : cases) {
    const RunOutcome outcome = expect_same_on_two_threads(c);
    EXPECT_EQ(outcome.status, 0) << c.label;
  }
}

TEST_F(RunThreadsTest, ThirdFlightFails) {
  DATMEND_SKIP_WITHOUT_PAGES();
  DataFileSpec input = mixed_flights();
  // Far into the long third flight: rows before the damage fill several blocks.
  input.flights[2].records = flight_of(3, 600).records;
  input.flights[2].records[500].checksum = 0x11;
  const RunOutcome outcome =
      expect_same_on_two_threads(one_file("third flight", input, {"-l", "-p", "IN.DAT"}));
  EXPECT_EQ(outcome.status, 1);
  // The log holds the two complete flights, the column names first.
  const std::string& log = outcome.tree.at("IN-FLIGHTS.CSV");
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 3) << log;
  // Pages of the complete flights alone, and no temporary file left.
  EXPECT_EQ(outcome.tree.count("F00002-MEND.HTML"), 1u);
  EXPECT_EQ(outcome.tree.count("F00003-MEND.HTML"), 0u);
  EXPECT_EQ(outcome.tree.count("IN-FLIGHTS.HTML"), 1u);
  for (const auto& entry : outcome.tree) {
    EXPECT_EQ(entry.first.find(".tmp"), std::string::npos) << entry.first;
  }
  EXPECT_EQ(outcome.out, printed("IN.DAT\nData checksum failed"));
  EXPECT_EQ(outcome.tree.count("F00002-MEND.CSV"), 1u);
  EXPECT_EQ(outcome.tree.count("F00004-MEND.CSV"), 0u);
  const std::string& cut = outcome.tree.at("F00003-MEND.CSV");
  EXPECT_NE(cut.find("\"Duration  0.00Hours"), std::string::npos);
  EXPECT_GT(cut.size(), 4 * BLOCK_BYTES);
  EXPECT_EQ(cut.substr(cut.size() - 2), "\r\n");
}

TEST_F(RunThreadsTest, FailuresAtEveryStepAreTheSame) {
  DATMEND_SKIP_WITHOUT_PAGES();
  auto with = [](auto change) {
    DataFileSpec input = mixed_flights();
    change(input);
    return input;
  };
  const std::vector<std::string> logged = {"-l", "-p", "IN.DAT"};
  const ThreadCase cases[] = {
      one_file("first flight's header",
               with([](DataFileSpec& s) { s.flights[0].header_checksum = 0x5A; }), logged),
      one_file("sixth flight's header",
               with([](DataFileSpec& s) { s.flights[5].header_checksum = 0x5A; }), logged),
      one_file("last flight's number",
               with([](DataFileSpec& s) { s.flights[7].header_flight_number = 9; })),
      one_file("a region past the end after four flights",
               with([](DataFileSpec& s) { s.flights[4].length_words = 65000; }), logged),
      one_file("a record of the long second flight",
               with([](DataFileSpec& s) { s.flights[1].records[650].checksum = 0x11; })),
      one_file("a region too short, skipped by -f",
               with([](DataFileSpec& s) { s.flights[6].length_words = 3; }), {"-f2", "IN.DAT"}),
  };
  for (const ThreadCase& c : cases) {
    const RunOutcome outcome = expect_same_on_two_threads(c);
    EXPECT_EQ(outcome.status, 1) << c.label;
  }
}

TEST_F(RunThreadsTest, SecondFlightsFileCannotBeCreated) {
  DATMEND_SKIP_WITHOUT_PAGES();
  ThreadCase c = one_file("directory in the way", mixed_flights(), {"-l", "-p", "IN.DAT"});
  c.directories = {"F00002-MEND.CSV"};
  const RunOutcome outcome = expect_same_on_two_threads(c);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out.rfind(printed("IN.DAT\nUnable to open output file F00002-MEND.CSV:\n"), 0),
            0u)
      << outcome.out;
  EXPECT_EQ(outcome.tree.count("F00001-MEND.CSV"), 1u);
  EXPECT_EQ(outcome.tree.count("F00003-MEND.CSV"), 0u);
}

TEST_F(RunThreadsTest, OtherFilesInTheWayAreTheSame) {
  DATMEND_SKIP_WITHOUT_PAGES();
  struct Case {
    const char* in_the_way;
    const char* message_start;
  };
  const Case cases[] = {
      {"F00002-MEND.HTML.tmp", "Unable to open output file F00002-MEND.HTML:\n"},
      {"F00005-MEND.HTML", "Unable to replace output file F00005-MEND.HTML:\n"},  // the rename
      {"IN-FLIGHTS.HTML", "Unable to replace output file IN-FLIGHTS.HTML:\n"},
      {"IN-FLIGHTS.CSV", "Unable to open output file IN-FLIGHTS.CSV:\n"},
  };
  for (const Case& c : cases) {
    ThreadCase run = one_file(c.in_the_way, mixed_flights(), {"-l", "-p", "IN.DAT"});
    run.directories = {c.in_the_way};
    const RunOutcome outcome = expect_same_on_two_threads(run);
    EXPECT_EQ(outcome.status, 1) << c.in_the_way;
    EXPECT_EQ(outcome.out.rfind(printed(std::string("IN.DAT\n") + c.message_start), 0), 0u)
        << outcome.out;
    for (const auto& entry : outcome.tree) {
      EXPECT_TRUE(entry.first.find(".tmp") == std::string::npos || entry.first == c.in_the_way)
          << entry.first;
    }
  }
}

// Every input of the fuzz corpus, with the switches its control byte names where they need
// no flight directory.
TEST_F(RunThreadsTest, FuzzCorpusIsTheSame) {
  const fs::path corpus = DATMEND_SOURCE_DIR "/fuzz/corpus";
  size_t count = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(corpus)) {
    const Bytes bytes = testdata::read_file(entry.path().string());
    if (bytes.empty()) continue;
    const uint8_t control = bytes[0];
    ThreadCase c = {entry.path().filename().string(),
                    {{"IN.DAT", Bytes(bytes.begin() + 1, bytes.end())}},
                    {},
                    {}};
    if ((control & 1) != 0) c.args.push_back("-s");
    if (((control >> 1) & 3) == 3) c.args.push_back("-f" + std::to_string(control >> 3));
    c.args.push_back("IN.DAT");
    expect_same_on_two_threads(c);
    ++count;
  }
  EXPECT_GT(count, 10u);
}

}  // namespace
}  // namespace datmend
