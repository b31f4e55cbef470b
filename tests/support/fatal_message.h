// Runs one step of the program in-process and hands back the message it ended with.
#ifndef DATMEND_TESTS_SUPPORT_FATAL_MESSAGE_H_
#define DATMEND_TESTS_SUPPORT_FATAL_MESSAGE_H_

#include <optional>
#include <string>
#include <utility>

#include "base/fatal_error.h"

namespace datmend::testing {

// The message of the fatal error that `step` ends with, or nothing when it returns.
template <typename Step>
std::optional<std::string> fatal_message(Step&& step) {
  try {
    std::forward<Step>(step)();
  } catch (const FatalError& error) {
    return error.message;
  }
  return std::nullopt;
}

}  // namespace datmend::testing

#endif  // DATMEND_TESTS_SUPPORT_FATAL_MESSAGE_H_
