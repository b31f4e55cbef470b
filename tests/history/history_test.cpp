/*
 * Checks three parts of the aircraft history: the per-aircraft file name built from a
 * registration, the relative link from one output folder to a file, and how flights from
 * successive input files gather under their aircraft. The last test calls begin_file, add_flight,
 * file_failed and end_file in that order for each file, and expects a file begun with history off
 * to collect nothing.
 */
#include "history/history.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace datmend {
namespace {

TEST(History, FileNames) {
  struct Case {
    std::string aircraft;
    const char* name;
  };
  // Each byte in these cases other than a letter, digit, '-' or '_' becomes one underscore, dots
  // included. The fifth case has twelve characters and gives twelve, and an empty registration
  // falls back to UNKNOWN.
  const Case cases[] = {
      {"N12345", "N12345-HISTORY.CSV"},
      {"", "UNKNOWN-HISTORY.CSV"},
      {"N1/2 X", "N1_2_X-HISTORY.CSV"},
      {"D-EABC_1", "D-EABC_1-HISTORY.CSV"},
      {"..\\a:b*?\"<>|", "___a_b______-HISTORY.CSV"},
      {"\xc3\xa9t\xc3\xa9", "__t__-HISTORY.CSV"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(history_file_name(c.aircraft, ".CSV"), c.name) << c.aircraft;
}

TEST(History, RelativeLinks) {
  struct Case {
    const char* from;
    const char* target;
    const char* link;
  };
  // The first argument is a folder, with or without a closing '/' or '\\'. Each of its folders
  // that the target does not share adds one "..", so "a/b/" to "F1.HTML" gives two, and "." and
  // ".." are resolved first.
  const Case cases[] = {
      {"", "F00012-MEND.HTML", "F00012-MEND.HTML"},
      {"logs/", "logs/F00012-MEND.HTML", "F00012-MEND.HTML"},
      {"logs\\", "logs\\F00012-MEND.HTML", "F00012-MEND.HTML"},
      {"b/", "a/F00012-MEND.HTML", "../a/F00012-MEND.HTML"},
      {"", "a/b/F1.HTML", "a/b/F1.HTML"},
      {"a/b/", "F1.HTML", "../../F1.HTML"},
      {"/data/2026/", "/data/2025/F1.HTML", "../2025/F1.HTML"},
      {"/out", "/out/F1.HTML", "F1.HTML"},
      {"x/./y/../", "x/F1.HTML", "F1.HTML"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(relative_link(c.from, c.target), c.link) << c.from << " " << c.target;
  }
  // From above the current folder, through its name.
  const std::string here = std::filesystem::current_path().filename().generic_string();
  EXPECT_EQ(relative_link("../", "F1.HTML"), here + "/F1.HTML");
  EXPECT_EQ(relative_link("../a/", "b/F1.HTML"), "../" + here + "/b/F1.HTML");
}

// Flights join their aircraft's history once each, the later download's copy kept, in the
// order of their starts.
TEST(History, EachFlightOnceFromTheLaterFile) {
  History history;
  Options options;
  options.history = true;
  FileFacts first;
  first.input_name = "A.JPI";
  first.aircraft = "N1";
  first.output_directory = "old/";
  FileFacts second = first;
  second.input_name = "B.JPI";
  second.output_directory = "new/";
  auto flight = [](uint16_t number, int64_t start, uint32_t rows, const char* file) {
    FlightSummary summary;
    summary.flight = number;
    summary.start = start;
    summary.rows = rows;
    summary.recorded_date = 1;
    summary.recorded_time = static_cast<uint16_t>(start);
    summary.file = file;
    // Starts below 100 get the earlier local date, so file B's flights span two dates and its
    // first and last dates differ.
    summary.local_date = start < 100 ? "2026-01-01" : "2026-02-01";
    return summary;
  };
  begin_file(history, first, options);
  add_flight(history, first, flight(2, 50, 10, "A.JPI"));
  add_flight(history, first, flight(1, 10, 10, "A.JPI"));
  end_file(history);
  begin_file(history, second, options);
  add_flight(history, second, flight(2, 50, 10, "B.JPI"));  // the same flight again
  // A different row count makes this a separate flight rather than a replacement, and the count of
  // four below rests on it.
  add_flight(history, second, flight(2, 50, 11, "B.JPI"));  // the same number, more rows
  add_flight(history, second, flight(3, 150, 10, "B.JPI"));
  file_failed(history);
  end_file(history);
  ASSERT_EQ(history.aircraft.size(), 1u);
  const AircraftHistory& entry = history.aircraft[0];
  EXPECT_EQ(entry.output_directory, "new/");
  ASSERT_EQ(entry.flights.size(), 4u);
  EXPECT_EQ(entry.flights[0].summary.file, "B.JPI");  // flight 2 of 10 rows, replaced
  ASSERT_EQ(entry.files.size(), 2u);
  EXPECT_EQ(entry.files[0].flights, 2u);
  EXPECT_FALSE(entry.files[0].failed);
  EXPECT_EQ(entry.files[1].flights, 3u);
  EXPECT_EQ(entry.files[1].first_date, "2026-01-01");
  EXPECT_EQ(entry.files[1].last_date, "2026-02-01");
  EXPECT_TRUE(entry.files[1].failed);
  // Without "-a" a file joins nothing.
  options.history = false;
  begin_file(history, second, options);
  add_flight(history, second, flight(9, 500, 1, "B.JPI"));
  EXPECT_EQ(history.aircraft[0].flights.size(), 4u);
}

}  // namespace
}  // namespace datmend
