// Runs one step of the program in-process and hands back every byte it printed on standard
// output, taken from the descriptor itself, as a parent process would read it.
#ifndef DATMEND_TESTS_SUPPORT_CAPTURED_STDOUT_H_
#define DATMEND_TESTS_SUPPORT_CAPTURED_STDOUT_H_

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cstdio>
#include <string>
#include <utility>

#include "support/temp_dir.h"

namespace datmend::testing {

template <typename Step>
std::string captured_stdout(Step&& step) {
#ifdef _WIN32
  const auto dup_fd = _dup;
  const auto dup2_fd = _dup2;
  const auto close_fd = _close;
  const auto open_fd = [](const char* path) {
    return _open(path, _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, 0666);
  };
#else
  const auto dup_fd = dup;
  const auto dup2_fd = dup2;
  const auto close_fd = close;
  const auto open_fd = [](const char* path) {
    return open(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  };
#endif
  TempDir dir;
  const std::string path = dir.file("stdout");
  std::fflush(stdout);
  const int saved = dup_fd(fileno(stdout));
  const int capture = open_fd(path.c_str());
  dup2_fd(capture, fileno(stdout));
  close_fd(capture);
  try {
    std::forward<Step>(step)();
  } catch (...) {
    std::fflush(stdout);
    dup2_fd(saved, fileno(stdout));
    close_fd(saved);
    throw;
  }
  std::fflush(stdout);
  dup2_fd(saved, fileno(stdout));
  close_fd(saved);
  return dir.read("stdout");
}

}  // namespace datmend::testing

#endif  // DATMEND_TESTS_SUPPORT_CAPTURED_STDOUT_H_
