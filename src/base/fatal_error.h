// The one error path of the program. Every error is fatal: fatal_error (or input_error, for
// an error of the data file being read) formats the message and throws it as a FatalError.
// The driver alone catches it: it prints the message to standard output exactly as
// formatted, finishes every open output and ends the run with exit status 1, or with "-k"
// and an error of the input, goes on with the next data file.
#ifndef DATMEND_BASE_FATAL_ERROR_H_
#define DATMEND_BASE_FATAL_ERROR_H_

#include <string>

namespace datmend {

struct FatalError {
  std::string message;
  // The error lies in the data file being read (its header, its flight data, or the file
  // itself cannot be read), not in the run's outputs or resources: with "-k" the run goes on
  // with the next data file.
  bool about_input = false;
};

[[noreturn]] void fatal_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The same for an error of the data file being read.
[[noreturn]] void input_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace datmend

#endif  // DATMEND_BASE_FATAL_ERROR_H_
