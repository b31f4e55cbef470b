// Runs the built datmend program as a whole process, for the end-to-end suite.
#ifndef DATMEND_TESTS_SUPPORT_CLI_RUNNER_H_
#define DATMEND_TESTS_SUPPORT_CLI_RUNNER_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

namespace datmend::testing {

struct CliResult {
  int exit_status = -1;  // -1 when the process did not end normally (a crash)
  std::string output;    // every byte written to standard output
  int signal = 0;        // POSIX only: the signal that ended the process, 0 when it exited
};

struct CliOptions {
  std::string working_dir;                               // empty: the current one
  std::vector<std::pair<std::string, std::string>> env;  // variables to set
  std::vector<std::string> unset_env;                    // variables to remove
  // POSIX only. The largest file the program may write, in bytes (0: no limit), as
  // "ulimit -f" sets it: SIGXFSZ keeps its default action, which ends the program unless it
  // ignores the signal itself.
  uint64_t file_size_limit = 0;
  // POSIX only. Runs the program as the unprivileged user "nobody" (uid and gid 65534),
  // for whom permission bits count; needs a runner that is root (see can_run_unprivileged).
  bool unprivileged = false;
  // POSIX only. The most processes and threads the program's user may have (0: no limit):
  // with 1, and an unprivileged user, no thread can be started.
  uint64_t process_limit = 0;
  // POSIX only. The most virtual memory the program may map, in bytes (0: no limit), as
  // "ulimit -v" sets it.
  uint64_t memory_limit = 0;
  // POSIX only. Signals that the program starts with ignored, as "nohup" ignores SIGHUP.
  std::vector<int> ignored_signals;
  // POSIX only. A run that takes longer has hung: it is killed and the test fails.
  int time_limit_seconds = 300;
};

// True when run_datmend can honour CliOptions::unprivileged.
bool can_run_unprivileged();

// Runs the program with `args` (not counting its own path) and collects its standard
// output and exit status.
//
// On POSIX systems the environment variable DATMEND_TEST_WRAPPER, when set, is a command
// (words separated by spaces) that runs the program instead of running it directly, e.g.
//   DATMEND_TEST_WRAPPER="valgrind -q --error-exitcode=97 --leak-check=full"
// Anything the wrapper writes to standard error fails the calling test, as a report of
// the program's own would.
CliResult run_datmend(const std::vector<std::string>& args, const CliOptions& options = {});

// Runs the program in the directory `dir` under the time zone `tz`.
inline CliResult run_in(const TempDir& dir, const std::vector<std::string>& args,
                        const char* tz = "UTC0") {
  CliOptions options;
  options.working_dir = dir.path();
  options.env = {{"TZ", tz}};
  return run_datmend(args, options);
}

#ifndef _WIN32
// A run of the program in progress, for a test that signals it while it works.
struct RunningDatmend {
  int pid = -1;
  int out_fd = -1;  // its standard output and standard error, read by wait_for_datmend
  int err_fd = -1;
  int time_limit_seconds = 300;
};

// Starts the program as run_datmend does, without waiting for it; pid is -1 (and the test
// has failed) when it could not be started.
RunningDatmend start_datmend(const std::vector<std::string>& args, const CliOptions& options = {});

// Waits for a started run to end and collects what run_datmend does. A run ended by a
// signal is no failure here: CliResult::signal tells which one.
CliResult wait_for_datmend(RunningDatmend& run);
#endif

// The path of the built program.
std::string datmend_binary();

// The bytes the program writes to standard output for `lines`: standard output is a text
// stream, whose line end is CR LF on Windows.
inline std::string stdout_text(std::string_view lines) {
#ifdef _WIN32
  std::string text;
  text.reserve(lines.size() + lines.size() / 16);
  for (const char c : lines) {
    if (c == '\n') text += '\r';
    text += c;
  }
  return text;
#else
  return std::string(lines);
#endif
}

}  // namespace datmend::testing

#endif  // DATMEND_TESTS_SUPPORT_CLI_RUNNER_H_
