/*
 * Formats a printf-style message into a FatalError and throws it; input_error differs only by
 * marking the error as one of the input.
 */
#include "base/fatal_error.h"

#include <cstdarg>
#include <cstdio>

namespace datmend {

namespace {

FatalError format_error(const char* format, va_list args) {
  va_list again;
  // Measuring uses up args, so the writing pass reads a copy.
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  FatalError error;
  if (length > 0) {
    // Room for vsnprintf's terminator, dropped again below; a zero or negative length leaves the
    // message empty.
    error.message.resize(static_cast<size_t>(length) + 1);
    std::vsnprintf(error.message.data(), error.message.size(), format, again);
    error.message.resize(static_cast<size_t>(length));
  }
  va_end(again);
  return error;
}

}  // namespace

void fatal_error(const char* format, ...) {
  va_list args;
  va_start(args, format);
  FatalError error = format_error(format, args);
  va_end(args);
  throw error;
}

void input_error(const char* format, ...) {
  va_list args;
  va_start(args, format);
  FatalError error = format_error(format, args);
  va_end(args);
  error.about_input = true;
  throw error;
}

}  // namespace datmend
