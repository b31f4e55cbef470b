// What a test or the fuzzer sets for a whole run, apart from the command line's options.
#ifndef DATMEND_BASE_RUN_SETTINGS_H_
#define DATMEND_BASE_RUN_SETTINGS_H_

#include <cstdint>
#include <optional>

namespace datmend {

struct RunSettings {
  // Every output is formatted and dropped: no file is created or written (to fuzz the whole
  // conversion in memory).
  bool discard_output = false;
  // The calendar time that the CSV files give as their date of conversion; the current time
  // when empty.
  std::optional<int64_t> fixed_now;
};

}  // namespace datmend

#endif  // DATMEND_BASE_RUN_SETTINGS_H_
