// A run interrupted while it writes chart pages, end to end: the test waits until a flight's
// page exists under its temporary name, then signals the program. Whatever the signal
// interrupts, no temporary file may remain, the process must end by that signal (as a shell
// expects of an interrupted program), and the files of the flights completed before must
// be whole. Linux only: the test watches the directory with inotify.
#ifdef __linux__

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "support/cli_runner.h"
#include "support/data_builder.h"
#include "support/pages_build.h"
#include "support/temp_dir.h"

namespace datmend {
namespace {

using testdata::DataFileSpec;
using testdata::FlightSpec;
using testdata::RecordSpec;
using testing::CliOptions;
using testing::CliResult;
using testing::TempDir;
using Bytes = std::vector<uint8_t>;

constexpr int FLIGHTS = 6;
constexpr const char* OLDER_PAGE = "the page of an earlier run";

// Flights of some thousands of rows each, so that each page exists under its temporary
// name for a good while.
DataFileSpec long_flights() {
  DataFileSpec desc;
  desc.feature_flags = 0x0000787C;  // E1 to E5, C1 to C4
  for (int number = 1; number <= FLIGHTS; ++number) {
    FlightSpec flight;
    flight.flight_number = static_cast<uint16_t>(number);
    flight.flags = desc.feature_flags;
    flight.date = testdata::pack_date(25, 7, 4);
    flight.time = testdata::pack_time(9, 0, 0);
    flight.records.push_back(RecordSpec().change(0, 1100).change(8, 120));
    for (int i = 1; i < 400; ++i) {
      flight.records.push_back(RecordSpec().change(i % 5, i % 2 == 0 ? 3 : -2).repeat(30));
    }
    desc.flights.push_back(flight);
  }
  return desc;
}

std::string name_of(int flight, const char* extension) {
  char name[32];
  std::snprintf(name, sizeof name, "F%05d-MEND.%s", flight, extension);
  return name;
}

CliOptions in_dir(const TempDir& dir) {
  CliOptions options;
  options.working_dir = dir.path();
  options.env = {{"TZ", "UTC0"}};
  return options;
}

// Waits until the page of flight `from` or a later one is created under its temporary
// name, then stops the program to see whether that file is still there: the signal is
// sent while it is, and the program goes on. False when the run ended first.
bool signal_at_temporary_page(int watch, const TempDir& dir, int from, pid_t pid, int signal) {
  alignas(inotify_event) char events[4096];
  for (;;) {
    pollfd ready{watch, POLLIN, 0};
    const int polled = poll(&ready, 1, 100);
    if (polled < 0) return false;
    if (polled == 0) {
      siginfo_t state{};
      const int ended = waitid(P_PID, static_cast<id_t>(pid), &state, WEXITED | WNOHANG | WNOWAIT);
      if (ended != 0 || state.si_pid != 0) return false;
      continue;
    }
    const ssize_t got = read(watch, events, sizeof events);
    if (got <= 0) return false;
    bool seen = false;
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(events + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      for (int flight = from; event->len != 0 && flight <= FLIGHTS; ++flight) {
        if (event->name == name_of(flight, "HTML.tmp")) seen = true;
      }
    }
    if (!seen) continue;
    // Stopped, the program cannot commit the page while the test looks.
    kill(pid, SIGSTOP);
    siginfo_t state{};
    if (waitid(P_PID, static_cast<id_t>(pid), &state, WSTOPPED | WEXITED | WNOWAIT) != 0 ||
        state.si_code != CLD_STOPPED) {
      return false;
    }
    bool present = false;
    for (int flight = from; flight <= FLIGHTS; ++flight) {
      struct stat info;
      if (stat(dir.file(name_of(flight, "HTML.tmp")).c_str(), &info) == 0) present = true;
    }
    if (present) kill(pid, signal);
    kill(pid, SIGCONT);
    if (present) return true;
  }
}

struct InterruptCase {
  const char* label;
  int signal;
  bool ignored;  // the program starts with the signal ignored, as under nohup
};

// One run, signalled while a page from the third flight on exists under its temporary
// name, so that two flights are complete; empty when the run ended before. `dir` holds the
// input and an older page of every flight.
std::optional<CliResult> interrupted_run(const InterruptCase& c, const TempDir& dir) {
  const int watch = inotify_init1(IN_CLOEXEC);
  EXPECT_GE(watch, 0);
  EXPECT_GE(inotify_add_watch(watch, dir.path().c_str(), IN_CREATE), 0);
  CliOptions options = in_dir(dir);
  if (c.ignored) options.ignored_signals = {c.signal};
  options.time_limit_seconds = 120;
  testing::RunningDatmend run = testing::start_datmend({"-p", "-l", "IN.DAT"}, options);
  const bool caught = signal_at_temporary_page(watch, dir, 3, run.pid, c.signal);
  close(watch);
  const CliResult result = testing::wait_for_datmend(run);
  if (!caught) return std::nullopt;
  return result;
}

TEST(InterruptCli, SignalsRemoveTemporaryPagesAndEndTheRun) {
  DATMEND_SKIP_WITHOUT_PAGES();
  const Bytes input = testdata::build_bytes(long_flights());
  TempDir good_dir;
  good_dir.write("IN.DAT", input);
  ASSERT_EQ(testing::run_datmend({"-p", "-l", "IN.DAT"}, in_dir(good_dir)).exit_status, 0);

  const InterruptCase cases[] = {
      {"SIGINT", SIGINT, false},
      {"SIGTERM", SIGTERM, false},
      {"SIGHUP", SIGHUP, false},
      {"SIGHUP under nohup", SIGHUP, true},
  };
  for (const InterruptCase& c : cases) {
    SCOPED_TRACE(c.label);
    // On a busy machine the test may be held up until the run has ended; then the run is
    // made again.
    for (int attempt = 1; attempt <= 5; ++attempt) {
      TempDir dir;
      dir.write("IN.DAT", input);
      for (int flight = 1; flight <= FLIGHTS; ++flight) {
        dir.write(name_of(flight, "HTML"), std::string(OLDER_PAGE));
      }
      const std::optional<CliResult> interrupted = interrupted_run(c, dir);
      if (!interrupted) {
        EXPECT_LT(attempt, 5) << "the run ended every time before it could be signalled";
        continue;
      }
      const CliResult& result = *interrupted;
      if (c.ignored) {
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_EQ(result.output, "IN.DAT\n");
      } else {
        // What was printed waits in the program's buffer when standard output is a pipe,
        // and goes with the process, as it would without the handler.
        EXPECT_EQ(result.signal, c.signal);
      }
      for (const std::string& name : dir.list()) {
        EXPECT_FALSE(name.ends_with(".tmp")) << name;
      }
      int complete = 0;
      for (int flight = 1; flight <= FLIGHTS; ++flight) {
        const std::string page = dir.read(name_of(flight, "HTML"));
        if (page == OLDER_PAGE) continue;
        // A page is complete or not there at all, and its CSV file came before it.
        EXPECT_TRUE(page == good_dir.read(name_of(flight, "HTML"))) << flight;
        EXPECT_EQ(dir.read(name_of(flight, "CSV")), good_dir.read(name_of(flight, "CSV")))
            << flight;
        ++complete;
      }
      EXPECT_GE(complete, 2);
      if (c.ignored) {
        EXPECT_EQ(complete, FLIGHTS);
        EXPECT_EQ(dir.read("IN-FLIGHTS.CSV"), good_dir.read("IN-FLIGHTS.CSV"));
      }
      EXPECT_EQ(dir.read_bytes("IN.DAT"), input);
      break;
    }
  }
}

}  // namespace
}  // namespace datmend

#endif  // __linux__
