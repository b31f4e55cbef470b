// Runs the built program through fork and exec, with its standard output and standard
// error on two pipes. The program never writes to standard error: anything that arrives
// there (a sanitizer report, a stray diagnostic) fails the calling test.
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "support/cli_runner.h"

// The child's environment starts from this process's own variables, read through this list.
extern char** environ;

namespace datmend::testing {
namespace {

// The user and group "nobody".
constexpr uid_t kUnprivilegedId = 65534;

// The words of DATMEND_TEST_WRAPPER, or none.
std::vector<std::string> wrapper_words() {
  // Splits on single spaces with no quoting, and runs of spaces give no empty words: "valgrind
  // -q" gives {"valgrind", "-q"}.
  std::vector<std::string> words;
  const char* wrapper = std::getenv("DATMEND_TEST_WRAPPER");
  if (wrapper == nullptr) return words;
  std::string word;
  for (const char* c = wrapper;; ++c) {
    if (*c == ' ' || *c == '\0') {
      if (!word.empty()) words.push_back(word);
      word.clear();
      if (*c == '\0') break;
    } else {
      word += *c;
    }
  }
  return words;
}

// The name is everything before the first '='; an entry with no '=' is taken whole as the name.
std::string variable_name(const char* entry) {
  const char* equals = std::strchr(entry, '=');
  return equals == nullptr ? std::string(entry) : std::string(entry, equals);
}

// The environment of the child: ours, minus the removed and the replaced variables, plus
// the given ones.
std::vector<std::string> child_environment(const CliOptions& options) {
  // Replaced names are dropped along with the removed ones, so each variable in options.env
  // appears once, after the inherited entries.
  std::set<std::string> dropped(options.unset_env.begin(), options.unset_env.end());
  for (const auto& [name, value] : options.env) dropped.insert(name);
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (dropped.count(variable_name(*entry)) == 0) entries.emplace_back(*entry);
  }
  for (const auto& [name, value] : options.env) entries.push_back(name + "=" + value);
  return entries;
}

// Moves everything available on `fd` into `out`; false at the end of the stream.
bool drain(int fd, std::string& out) {
  char chunk[65536];
  for (;;) {
    // The descriptor is non-blocking, so EAGAIN means "nothing more for now" (true), while 0 (end
    // of stream) or any other error gives false.
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got > 0) {
      out.append(chunk, static_cast<size_t>(got));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    return false;
  }
}

}  // namespace

std::string datmend_binary() { return DATMEND_BINARY; }

// Root is needed because the child's setgroups, setgid and setuid calls for "nobody" fail
// otherwise.
bool can_run_unprivileged() { return geteuid() == 0; }

RunningDatmend start_datmend(const std::vector<std::string>& args, const CliOptions& options) {
  RunningDatmend run;
  run.time_limit_seconds = options.time_limit_seconds;
  // Everything the child needs is prepared before the fork: after it, only calls that are
  // safe in a child of a possibly multi-threaded process.
  const std::string binary = datmend_binary();
  // argv is the wrapper's words, then the binary, then `args`; with DATMEND_TEST_WRAPPER="valgrind
  // -q" and args {"a"} it is valgrind -q <binary> a, and the program run is "valgrind".
  std::vector<std::string> arg_strings = wrapper_words();
  const std::string program = arg_strings.empty() ? binary : arg_strings.front();
  arg_strings.push_back(binary);
  arg_strings.insert(arg_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers point into arg_strings and env_strings, so neither vector may change before the
  // exec.
  for (std::string& arg : arg_strings) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_strings = child_environment(options);
  std::vector<char*> envp;
  for (std::string& entry : env_strings) envp.push_back(entry.data());
  envp.push_back(nullptr);

  int out_pipe[2];
  int err_pipe[2];
  // O_CLOEXEC keeps these pipe ends out of the exec'd program; the copies that dup2 puts on 1 and
  // 2 do not carry the flag and stay open.
  if (pipe2(out_pipe, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return run;
  }
  if (pipe2(err_pipe, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    close(out_pipe[0]);
    close(out_pipe[1]);
    return run;
  }
  const pid_t child = fork();
  // In the child, any setup failure exits 126 and a failed exec exits 127; wait_for_datmend
  // reports both as "could not start".
  if (child == 0) {
    const int null_input = open("/dev/null", O_RDONLY);
    if (null_input < 0 || dup2(null_input, 0) < 0 || dup2(out_pipe[1], 1) < 0 ||
        dup2(err_pipe[1], 2) < 0) {
      _exit(126);
    }
    if (!options.working_dir.empty() && chdir(options.working_dir.c_str()) != 0) _exit(126);
    if (options.file_size_limit != 0) {
      const rlimit limit{options.file_size_limit, options.file_size_limit};
      // SIGXFSZ is reset to its default first, so a write past the limit ends the program even if
      // the runner ignored that signal.
      if (signal(SIGXFSZ, SIG_DFL) == SIG_ERR || setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    // The interrupts reach the program as from a terminal, whatever the test runner
    // ignores (a shell ignores SIGINT in the jobs of a script it runs in the background).
    for (const int interrupt : {SIGINT, SIGTERM, SIGHUP}) {
      if (signal(interrupt, SIG_DFL) == SIG_ERR) _exit(126);
    }
    for (const int ignored : options.ignored_signals) {
      if (signal(ignored, SIG_IGN) == SIG_ERR) _exit(126);
    }
    if (options.memory_limit != 0) {
      const rlimit limit{options.memory_limit, options.memory_limit};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
    }
    if (options.process_limit != 0) {
      const rlimit limit{options.process_limit, options.process_limit};
      if (setrlimit(RLIMIT_NPROC, &limit) != 0) _exit(126);
    }
    // Groups and gid are dropped before the uid, since once the uid is no longer root these calls
    // would fail.
    if (options.unprivileged && (setgroups(0, nullptr) != 0 || setgid(kUnprivilegedId) != 0 ||
                                 setuid(kUnprivilegedId) != 0)) {
      _exit(126);
    }
    execvpe(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  // The parent closes its write ends so that reads see end of stream once the child closes its
  // own.
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (child < 0) {
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    close(out_pipe[0]);
    close(err_pipe[0]);
    return run;
  }
  // Non-blocking reads let drain return when the pipe is empty instead of stalling the poll loop.
  fcntl(out_pipe[0], F_SETFL, O_NONBLOCK);
  fcntl(err_pipe[0], F_SETFL, O_NONBLOCK);
  run.pid = child;
  run.out_fd = out_pipe[0];
  run.err_fd = err_pipe[0];
  return run;
}

CliResult wait_for_datmend(RunningDatmend& run) {
  CliResult result;
  if (run.pid < 0) return result;
  const std::string binary = datmend_binary();
  std::string error_output;
  bool out_open = true;
  bool err_open = true;
  bool timed_out = false;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(run.time_limit_seconds);
  while (out_open || err_open) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // When the time is up the child is killed at once; output still in the pipes is discarded.
    if (left.count() <= 0) {
      timed_out = true;
      kill(run.pid, SIGKILL);
      break;
    }
    // A negative descriptor makes poll skip that entry, so a stream already at its end is not
    // polled again.
    pollfd fds[2] = {{out_open ? run.out_fd : -1, POLLIN, 0},
                     {err_open ? run.err_fd : -1, POLLIN, 0}};
    const int ready = poll(fds, 2, static_cast<int>(left.count()));
    if (ready < 0) {
      if (errno == EINTR) continue;
      ADD_FAILURE() << "poll: " << std::strerror(errno);
      kill(run.pid, SIGKILL);
      break;
    }
    // revents also reports POLLHUP, and drain then reads end of stream and marks the stream
    // closed.
    if (out_open && fds[0].revents != 0) out_open = drain(run.out_fd, result.output);
    if (err_open && fds[1].revents != 0) err_open = drain(run.err_fd, error_output);
  }
  close(run.out_fd);
  close(run.err_fd);

  int status = 0;
  // Retried on EINTR; this also reaps a child killed after a timeout.
  while (waitpid(run.pid, &status, 0) < 0 && errno == EINTR) {
  }
  run.pid = -1;
  if (timed_out) ADD_FAILURE() << binary << " took too long: killed";
  if (WIFEXITED(status)) {
    result.exit_status = WEXITSTATUS(status);
    // A program that itself exits with 126 or 127 is reported the same way.
    if (result.exit_status == 126 || result.exit_status == 127) {
      ADD_FAILURE() << "could not start " << binary;
    }
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
  if (!error_output.empty()) {
    ADD_FAILURE() << binary << " wrote to standard error:\n" << error_output;
  }
  return result;
}

CliResult run_datmend(const std::vector<std::string>& args, const CliOptions& options) {
  RunningDatmend run = start_datmend(args, options);
  const CliResult result = wait_for_datmend(run);
  // Unlike wait_for_datmend, a run ended by a signal counts as a failure here.
  if (result.signal != 0) ADD_FAILURE() << datmend_binary() << " ended by signal " << result.signal;
  return result;
}

}  // namespace datmend::testing
