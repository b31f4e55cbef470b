// What the Windows platform layer must get right beyond the POSIX one: the directory
// search's own matching through short names, the text mode of standard output against the
// binary mode of data files, TZ in its POSIX form, and paths that begin with a drive.
#ifdef _WIN32

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/path_pieces.h"
#include "driver/switches.h"
#include "platform/platform.h"
#include "support/cli_runner.h"
#include "support/data_builder.h"
#include "support/temp_dir.h"

namespace datmend {
namespace {

using testing::CliOptions;
using testing::run_datmend;
using testing::stdout_text;
using testing::TempDir;

// *error is the search's error number.
std::vector<std::string> find_sorted(const std::string& directory, const std::string& pattern,
                                     bool* found, int* error) {
  std::vector<std::string> names;
  *error = platform::find_matching_entries(directory, pattern, &names);
  *found = *error == 0;
  // Sorted so the comparison does not depend on the order of the system's listing, which the
  // Windows build keeps.
  std::sort(names.begin(), names.end());
  return names;
}

// Turns each backslash into a forward slash, so the same directory can be written with the other
// separator.
std::string with_slashes(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// The system's own search finds "x.datx" for "*.dat" through its short name "X~....DAT";
// only the names themselves may decide.
TEST(Win32Search, MatchesLongNamesOnly) {
  TempDir dir;
  dir.write("x.datx", "1");
  dir.write("a.dat", "2");
  dir.write("Long Name Here.DAT", "3");
  dir.write("b.jpi", "4");
  std::filesystem::create_directory(dir.file("sub.dat"));
  // A trailing separator ends the directory, as in each call to find_matching_entries in these
  // tests.
  const std::string directory = dir.path() + "\\";
  struct Case {
    std::string pattern;
    std::vector<std::string> names;  // sorted
  };
  // x.datx must never match "*.dat" or "x.dat", whatever its short name; sub.dat is a directory
  // and still matches; letter case is ignored on both sides.
  const std::vector<Case> cases = {
      {"*.dat", {"Long Name Here.DAT", "a.dat", "sub.dat"}},
      {"*.DAT", {"Long Name Here.DAT", "a.dat", "sub.dat"}},
      {"?.dat", {"a.dat"}},
      {"x.dat", {}},
      {"*.dat?", {"x.datx"}},
      {"A.DAT", {"a.dat"}},
      {"long*", {"Long Name Here.DAT"}},
      {"*", {".", "..", "Long Name Here.DAT", "a.dat", "b.jpi", "sub.dat", "x.datx"}},
      {"LONG~*", {}},
  };
  for (const Case& c : cases) {
    bool found = false;
    int error = 0;
    EXPECT_EQ(find_sorted(directory, c.pattern, &found, &error), c.names) << c.pattern;
    // An empty result must count as not found, and not found must come with ENOENT.
    EXPECT_EQ(found, !c.names.empty()) << c.pattern;
    EXPECT_EQ(error, found ? 0 : ENOENT) << c.pattern;
  }
}

TEST(Win32Search, DirectoryThatCannotBeSearched) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("data"));
  dir.write("data\\a.dat", "1");
  // A missing directory, then directories written with wildcards that would match "data":
  // wildcards there are not expanded, so each search fails with ENOENT.
  for (const std::string& directory :
       {dir.path() + "\\missing\\", dir.path() + "\\da*\\", dir.path() + "\\d?ta\\"}) {
    bool found = true;
    int error = 0;
    EXPECT_TRUE(find_sorted(directory, "*", &found, &error).empty()) << directory;
    EXPECT_FALSE(found) << directory;
    EXPECT_EQ(error, ENOENT) << directory;
  }
  bool found = false;
  int error = 0;
  // Forward slashes also separate directories, and the uppercase pattern still finds the
  // lower-case file.
  EXPECT_EQ(find_sorted(with_slashes(dir.path()) + "/data/", "*.DAT", &found, &error),
            std::vector<std::string>{"a.dat"});
}

// The runtime must hand "*.dat" over as typed: expanded, "-x.dat" would read as a switch.
TEST(Win32Cli, ArgumentsReachTheProgramUnexpanded) {
  TempDir dir;
  dir.write("-x.dat", "");
  dir.write("x.datx", "1");
  CliOptions options;
  options.working_dir = dir.path();
  // Only -x.dat can match "*.dat", since x.datx must not; the expected output names it as a file
  // to read, not as an unknown switch.
  const testing::CliResult result = run_datmend({"*.dat"}, options);
  EXPECT_EQ(result.output,
            stdout_text("-x.dat\nError reading file -x.dat\nNo such file or directory"));
  EXPECT_EQ(result.exit_status, 1);

  std::filesystem::remove(dir.file("-x.dat"));
  const testing::CliResult none = run_datmend({"*.dat"}, options);
  // The exact text shows that this message ends without any line break.
  EXPECT_EQ(none.output, "Unable to find file *.dat");
  EXPECT_EQ(none.exit_status, 1);
}

TEST(Win32Cli, StandardOutputEndsLinesWithCrLf) {
  std::string usage;
  // Builds the expected output by putting CR before each LF of USAGE_TEXT, as text mode does on
  // standard output.
  for (const char* p = USAGE_TEXT; *p != '\0'; ++p) {
    if (*p == '\n') usage += '\r';
    usage += *p;
  }
  const testing::CliResult result = run_datmend({});
  EXPECT_EQ(result.output, usage);
  // stdout_text must make the same conversion, since the other tests build their expected output
  // with it.
  EXPECT_EQ(result.output, stdout_text(USAGE_TEXT));
  // 56 characters: the usage line of 52, then two CR LF pairs.
  EXPECT_EQ(result.output.substr(0, 56),
            "DATMEND [-r] [-s] [-p] [-l] [-a] [-k] [-f#] datfiles\r\n\r\n");
  EXPECT_EQ(result.exit_status, 0);

  const testing::CliResult error = run_datmend({"-x"});
  // An unknown switch ends the run with status 1, and its message also ends in CR LF.
  EXPECT_EQ(error.output, "Unknown switch -x\r\n");
  EXPECT_EQ(error.exit_status, 1);
}

// Data files and legacy copies are raw bytes: no CR LF translation, no end at byte 26.
TEST(Win32Files, ReadAndWriteRawBytes) {
  TempDir dir;
  // LF, CR LF, a CR before CR LF and byte 26 inside the data, each of which text mode would change
  // or stop at; the literal is split after \x1a so the 'd' is not read as part of the hex escape.
  const std::string bytes(
      "a\nb\r\nc\x1a"
      "d\r\r\n\x1a",
      11);
  {
    // Scoped so out is destroyed before the file is read back.
    platform::File out;
    ASSERT_EQ(platform::create_for_writing(dir.file("raw.dat"), &out), 0);
    ASSERT_TRUE(out.is_open());
    ASSERT_EQ(platform::write_bytes(out, bytes.data(), bytes.size()), 0);
  }
  EXPECT_EQ(dir.read("raw.dat"), bytes);
  platform::File in;
  ASSERT_EQ(platform::open_for_reading(dir.file("raw.dat"), &in), 0);
  ASSERT_TRUE(in.is_open());
  uint64_t size = 0;
  ASSERT_EQ(platform::file_size(in, &size), 0);
  EXPECT_EQ(size, bytes.size());
  // Four spare bytes ask for more than the file holds, so got must equal the true size.
  std::string back(bytes.size() + 4, '\0');
  size_t got = 0;
  EXPECT_EQ(platform::read_bytes(in, back.data(), back.size(), &got), 0);
  EXPECT_EQ(got, bytes.size());
  back.resize(bytes.size());
  EXPECT_EQ(back, bytes);
}

TEST(Win32Files, OpenFailuresCarryTheRuntimeTexts) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("sub"));
  struct Case {
    std::string path;
    int error;
    const char* text;
  };
  // Opening a directory must fail with EACCES, and a missing file or missing parent directory with
  // ENOENT, each with the text error_text gives for it.
  const std::vector<Case> cases = {
      {dir.file("missing.dat"), ENOENT, "No such file or directory"},
      {dir.file("nodir\\a.dat"), ENOENT, "No such file or directory"},
      {dir.file("sub"), EACCES, "Permission denied"},
      {dir.path(), EACCES, "Permission denied"},
  };
  for (const Case& c : cases) {
    platform::File file;
    const int error = platform::open_for_reading(c.path, &file);
    // A failed open must leave the File closed.
    EXPECT_FALSE(file.is_open()) << c.path;
    EXPECT_EQ(error, c.error) << c.path;
    EXPECT_EQ(platform::error_text(error), c.text) << c.path;
  }
}

// Two short flights with their CSV files F00001-MEND.CSV and F00002-MEND.CSV.
std::vector<uint8_t> two_flights() {
  testdata::DataFileSpec desc;
  desc.feature_flags = 0x0000787C;  // E1 to E5, C1 to C4
  testdata::FlightSpec flight;
  flight.flags = desc.feature_flags;
  flight.date = testdata::pack_date(25, 7, 4);
  flight.time = testdata::pack_time(9, 0, 0);
  flight.records = {testdata::RecordSpec().change(0, 1100), testdata::RecordSpec().change(1, -40)};
  desc.flights = {flight, flight};
  // The two flights differ only in this number.
  desc.flights[1].flight_number = 2;
  return testdata::build_bytes(desc);
}

// A handle of another program on a file, closed at the end of the test.
struct OtherProgramsHandle {
  // INVALID_HANDLE_VALUE marks that nothing is held, so the destructor closes only a real handle.
  HANDLE handle = INVALID_HANDLE_VALUE;
  OtherProgramsHandle() = default;
  // Copying is deleted so one handle can never be closed twice.
  OtherProgramsHandle(const OtherProgramsHandle&) = delete;
  OtherProgramsHandle& operator=(const OtherProgramsHandle&) = delete;
  ~OtherProgramsHandle() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
};

enum class Obstacle { kDirectory, kReadOnlyFile, kHeldWithoutSharing };

// An output that cannot be created: a directory in its place, a read-only file, a file
// another program holds open without sharing. The run ends with the system's text; files
// finished before stay whole, and the obstacle is left as it was.
TEST(Win32Faults, OutputsThatCannotBeCreated) {
  struct Case {
    const char* label;
    std::vector<std::string> args;
    const char* name;
    Obstacle obstacle;
    std::string output;
  };
  // With -s the CSV names lack "-MEND", and -r writes the copy IN-MEND.DAT; CSV messages put a
  // colon after the name, legacy-copy messages do not.
  const std::vector<Case> cases = {
      {"directory for the second CSV file",
       {"IN.DAT"},
       "F00002-MEND.CSV",
       Obstacle::kDirectory,
       "IN.DAT\nUnable to open output file F00002-MEND.CSV:\nPermission denied"},
      {"read-only CSV file",
       {"IN.DAT"},
       "F00001-MEND.CSV",
       Obstacle::kReadOnlyFile,
       "IN.DAT\nUnable to open output file F00001-MEND.CSV:\nPermission denied"},
      {"CSV file held",
       {"-s", "IN.DAT"},
       "F00002.CSV",
       Obstacle::kHeldWithoutSharing,
       "IN.DAT\nUnable to open output file F00002.CSV:\nPermission denied"},
      {"read-only legacy copy",
       {"-r", "IN.DAT"},
       "IN-MEND.DAT",
       Obstacle::kReadOnlyFile,
       "IN.DAT\nUnable to open output file IN-MEND.DAT\nPermission denied"},
      {"legacy copy held",
       {"-r", "IN.DAT"},
       "IN-MEND.DAT",
       Obstacle::kHeldWithoutSharing,
       "IN.DAT\nUnable to open output file IN-MEND.DAT\nPermission denied"},
  };
  const std::vector<uint8_t> input = two_flights();
  TempDir good;
  good.write("IN.DAT", input);
  CliOptions good_options;
  good_options.working_dir = good.path();
  good_options.env = {{"TZ", "UTC0"}};
  // A clean run in its own directory, with TZ fixed to UTC0, gives the reference CSV files that
  // later cases compare against.
  ASSERT_EQ(run_datmend({"IN.DAT"}, good_options).exit_status, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    dir.write("IN.DAT", input);
    OtherProgramsHandle held;
    switch (c.obstacle) {
      case Obstacle::kDirectory:
        std::filesystem::create_directory(dir.file(c.name));
        break;
      case Obstacle::kReadOnlyFile:
        dir.write(c.name, "old");
        ASSERT_TRUE(SetFileAttributesA(dir.file(c.name).c_str(), FILE_ATTRIBUTE_READONLY));
        // Wine keeps the attribute as permission bits, which do not hold for root.
        held.handle = CreateFileA(dir.file(c.name).c_str(), GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        // The open for writing succeeded despite the read-only attribute, so this system does not
        // enforce it; the attribute is reset and the case is reported and skipped.
        if (held.handle != INVALID_HANDLE_VALUE) {
          CloseHandle(held.handle);
          held.handle = INVALID_HANDLE_VALUE;
          SetFileAttributesA(dir.file(c.name).c_str(), FILE_ATTRIBUTE_NORMAL);
          std::printf("read-only files are writable here: \"%s\" not checked\n", c.label);
          continue;
        }
        break;
      case Obstacle::kHeldWithoutSharing:
        // CREATE_NEW with share mode 0 makes the file and keeps any other open of it refused until
        // this handle closes.
        held.handle = CreateFileA(dir.file(c.name).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                  nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(held.handle, INVALID_HANDLE_VALUE);
        break;
    }
    // Keeps TZ from the reference run, so the outputs compare byte for byte.
    CliOptions options = good_options;
    options.working_dir = dir.path();
    const testing::CliResult result = run_datmend(c.args, options);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.output, stdout_text(c.output));
    // This failure comes after the first CSV file was finished, and that file must equal the
    // reference.
    if (std::string(c.name) == "F00002-MEND.CSV") {
      EXPECT_EQ(dir.read("F00001-MEND.CSV"), good.read("F00001-MEND.CSV"));
    }
    // The read-only file keeps its old contents; its attribute is then cleared.
    if (c.obstacle == Obstacle::kReadOnlyFile) {
      EXPECT_EQ(dir.read(c.name), "old");
      SetFileAttributesA(dir.file(c.name).c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    // In each case the input stays unchanged.
    EXPECT_EQ(testdata::read_file(dir.file("IN.DAT")), input);
  }
}

// The program reads without locking others out, and is refused only by a program that
// holds the file without sharing it.
TEST(Win32Faults, InputOpenInAnotherProgram) {
  const std::vector<uint8_t> input = two_flights();
  // First a handle that shares reading and writing, then one that shares nothing.
  for (const DWORD sharing : {DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE}, DWORD{0}}) {
    TempDir dir;
    dir.write("IN.DAT", input);
    OtherProgramsHandle held;
    held.handle = CreateFileA(dir.file("IN.DAT").c_str(), GENERIC_READ | GENERIC_WRITE, sharing,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held.handle, INVALID_HANDLE_VALUE);
    CliOptions options;
    options.working_dir = dir.path();
    options.env = {{"TZ", "UTC0"}};
    const testing::CliResult result = run_datmend({"IN.DAT"}, options);
    // With sharing, the program reads the input and writes both CSV files; without, it fails with
    // the open error and writes no output.
    if (sharing != 0) {
      EXPECT_EQ(result.exit_status, 0);
      EXPECT_EQ(result.output, stdout_text("IN.DAT\n"));
      EXPECT_TRUE(dir.exists("F00002-MEND.CSV"));
    } else {
      EXPECT_EQ(result.exit_status, 1);
      EXPECT_EQ(result.output,
                stdout_text("IN.DAT\nUnable to open file IN.DAT\nPermission denied"));
      EXPECT_FALSE(dir.exists("F00001-MEND.CSV"));
    }
  }
}

// Sets TZ for one test and puts the old value back.
class ScopedTimeZone {
 public:
  // Saves the old TZ, if any, before setting it; reload_time_zone makes the platform take up the
  // new value.
  explicit ScopedTimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    _putenv_s("TZ", zone);
    platform::reload_time_zone();
  }
  ~ScopedTimeZone() {
    // An unset TZ is restored as an empty value, which _putenv_s takes as removing the variable.
    _putenv_s("TZ", old_ ? old_->c_str() : "");
    platform::reload_time_zone();
  }
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  std::optional<std::string> old_;
};

TEST(Win32LocalTime, PosixZoneWithDaylightSaving) {
  struct Case {
    const char* zone;
    platform::LocalTime local;
    int64_t calendar;
    const char* label;
  };
  // EST5EDT is five hours behind UTC in winter and four in summer: winter noon is 17:00 UTC,
  // 1610730000; summer noon is 16:00 UTC, 1625414400, which UTC0 places 14400 seconds after its
  // own noon.
  const std::vector<Case> cases = {
      {"EST5EDT", {2021, 1, 15, 12, 0, 0}, 1610730000, "winter: UTC-5"},
      {"EST5EDT", {2021, 7, 4, 12, 0, 0}, 1625414400, "summer: UTC-4"},
      {"EST5EDT", {2021, 0, 1, 0, 0, 0}, 1606798800, "month 0 is December before"},
      {"EST5EDT", {2021, 7, 4, 24, 0, 0}, 1625457600, "hour 24 is the next day"},
      {"UTC0", {2021, 7, 4, 12, 0, 0}, 1625400000, "no offset"},
      {"UTC0", {1970, 1, 1, 0, 0, 0}, 0, "the first second"},
  };
  for (const Case& c : cases) {
    ScopedTimeZone zone(c.zone);
    EXPECT_EQ(platform::local_to_calendar(c.local), c.calendar) << c.label;
    // Each result is converted back, and the round trip must give the same second.
    const std::optional<platform::LocalTime> back = platform::calendar_to_local(c.calendar);
    ASSERT_TRUE(back.has_value()) << c.label;
    EXPECT_EQ(platform::local_to_calendar(*back), c.calendar) << c.label;
  }
  ScopedTimeZone zone("EST5EDT");
  // Going the other way, 16:00 UTC on that summer day is local noon on the fourth.
  const std::optional<platform::LocalTime> summer = platform::calendar_to_local(1625414400);
  ASSERT_TRUE(summer.has_value());
  EXPECT_EQ(summer->hour, 12);
  EXPECT_EQ(summer->day, 4);
}

// Without TZ the zone setting of the system decides; the system's own conversion agrees.
TEST(Win32LocalTime, SystemZoneWithoutTz) {
  ScopedTimeZone zone("");
  // Steps through one year from 1704067200 by a week plus 3607 seconds, so the samples drift
  // across the hours of the day.
  for (int64_t t = 1704067200; t < 1735689600; t += 86400 * 7 + 3607) {
    ULARGE_INTEGER ticks;
    // Windows file time counts 100-nanosecond ticks from its own epoch, 11644473600 seconds before
    // the Unix one.
    ticks.QuadPart = static_cast<ULONGLONG>(t + 11644473600) * 10000000;
    FILETIME file_time;
    file_time.dwLowDateTime = ticks.LowPart;
    file_time.dwHighDateTime = ticks.HighPart;
    SYSTEMTIME utc;
    SYSTEMTIME local;
    ASSERT_TRUE(FileTimeToSystemTime(&file_time, &utc));
    // nullptr asks for the system's current zone, which must also decide when TZ is empty.
    ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local));
    const std::optional<platform::LocalTime> mine = platform::calendar_to_local(t);
    ASSERT_TRUE(mine.has_value()) << t;
    EXPECT_EQ(mine->year, local.wYear) << t;
    EXPECT_EQ(mine->month, local.wMonth) << t;
    EXPECT_EQ(mine->day, local.wDay) << t;
    EXPECT_EQ(mine->hour, local.wHour) << t;
    EXPECT_EQ(mine->minute, local.wMinute) << t;
  }
}

TEST(Win32LocalTime, BeforeNineteenSeventyIsEmpty) {
  ScopedTimeZone zone("UTC0");
  // Times before the epoch give no value in either direction: one second before it in local time,
  // and -1 as a calendar time.
  EXPECT_EQ(platform::local_to_calendar({1969, 12, 31, 23, 59, 59}), std::nullopt);
  EXPECT_EQ(platform::calendar_to_local(-1), std::nullopt);
}

TEST(Win32Paths, DriveLetterPieces) {
  struct Case {
    const char* path;
    PathPieces pieces;
  };
  // A leading letter and colon form the drive; the directory keeps its separators of either kind,
  // the extension keeps its dot, and a dot in a directory name is no extension.
  const std::vector<Case> cases = {
      {"Z:\\tmp\\data\\a.dat", {"Z:", "\\tmp\\data\\", "a", ".dat"}},
      {"Z:/tmp/data/R210101.JPI", {"Z:", "/tmp/data/", "R210101", ".JPI"}},
      {"C:a.dat", {"C:", "", "a", ".dat"}},
      {"c:\\dir.x\\name", {"c:", "\\dir.x\\", "name", ""}},
      {"Z:", {"Z:", "", "", ""}},
  };
  for (const Case& c : cases) {
    const PathPieces pieces = split_path(c.path);
    EXPECT_EQ(pieces.drive, c.pieces.drive) << c.path;
    EXPECT_EQ(pieces.directory, c.pieces.directory) << c.path;
    EXPECT_EQ(pieces.name, c.pieces.name) << c.path;
    EXPECT_EQ(pieces.extension, c.pieces.extension) << c.path;
    // Joining the pieces back must give the path unchanged.
    EXPECT_EQ(join_path(pieces.drive, pieces.directory, pieces.name, pieces.extension), c.path);
  }
  // join_path puts a backslash after a directory without a trailing separator, and a dot before an
  // extension given without one.
  EXPECT_EQ(join_path("Z:", "/tmp", "F00012", "CSV"), "Z:/tmp\\F00012.CSV");
}

// Real files through paths that begin with a drive: absolute with either separator, and
// relative to the drive's current directory.
TEST(Win32Paths, PatternsWithADrive) {
  TempDir dir;
  dir.write("a.dat", "");
  // The first two characters of the temporary directory's path are its drive, such as "C:".
  const std::string drive = dir.path().substr(0, 2);
  ASSERT_EQ(drive[1], ':');
  CliOptions options;
  options.working_dir = dir.path();
  // Absolute with backslashes, absolute with forward slashes, and the bare drive, which resolves
  // against the drive's current directory.
  const std::vector<std::string> prefixes = {dir.path() + "\\", with_slashes(dir.path()) + "/",
                                             drive};
  for (const std::string& prefix : prefixes) {
    const std::string path = prefix + "a.dat";
    const testing::CliResult result = run_datmend({prefix + "*.DAT"}, options);
    // Each reported name keeps the prefix as typed.
    EXPECT_EQ(result.output,
              stdout_text(path + "\nError reading file " + path + "\nNo such file or directory"))
        << prefix;
    EXPECT_EQ(result.exit_status, 1) << prefix;
  }
  const testing::CliResult missing = run_datmend({drive + "\\no-such-dir\\*.dat"}, options);
  // A missing directory after the drive is reported with the pattern as typed.
  EXPECT_EQ(missing.output, "Unable to find file " + drive + "\\no-such-dir\\*.dat");
}

}  // namespace
}  // namespace datmend

#endif  // _WIN32
