/*
 * Checks the patch that lowers the firmware version in "$C" header records. parse_header_records
 * reads the file unchanged, then lower_config_versions rewrites in place each version at or above
 * the threshold to one below it: 140 for model 760 and 300 otherwise. The patch keeps every length
 * and leaves a checksum the parser accepts. Records whose version or checksum text has another
 * shape stay as they are, and the parsed values are the ones read either way.
 */
#include "legacy/config_patch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "header/header_reader.h"
#include "support/data_builder.h"
#include "support/fatal_message.h"
#include "support/loaded_file.h"

namespace datmend {
namespace {

using testdata::header_record;
using testdata::header_record_with_checksum;
using testing::file_text;

// The closing "$L" record with its checksum written out. The flight data begins right after it.
const std::string END = "$L,1*51\r\n";

FileState loaded(std::string_view bytes) {
  FileState state;
  testing::load_bytes(state, testing::as_bytes(bytes));
  return state;
}

// Yields the fatal error's text when header parsing stops with one, and no value when it succeeds.
std::optional<std::string> parse_failure(FileState& state) {
  return testing::fatal_message([&] { parse_header_records(state); });
}

TEST(ConfigPatch, VersionLoweredWhereTheRecordAllowsIt) {
  struct Case {
    const char* label;
    std::string before;  // the "$C" line in the file
    std::string after;   // the line in the copy
    uint16_t firmware_version;
    uint16_t threshold;
    const char* version_text;
  };
  // Two uppercase hex digits of the record body's checksum, used to build records with extra
  // characters after the star. The buffer holds the two digits and the terminator.
  const std::string hex = [] {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", testdata::header_checksum("C,700,0,0,0,300"));
    return std::string(digits);
  }();
  // This record's checksum is below 16, so it can be written with one digit.
  const std::string one_digit_body = "C,700,0,0,10a,300";
  ASSERT_EQ(testdata::header_checksum(one_digit_body), 0x0B);

  // A version is rewritten only when it is three characters, after any spaces, running up to the
  // star or the next comma. The two characters after the star may be two digits, or a space and a
  // digit, which become the new two-digit checksum. A lone digit, three characters or a comma
  // there leaves the record alone. The version text is "139" or "299" even where nothing is
  // written.
  const std::vector<Case> cases = {
      {"twin below its threshold", header_record("C,760,0,0,0,139"),
       header_record("C,760,0,0,0,139"), 139, 140, "139"},
      {"twin at its threshold", header_record("C,760,0,0,0,140"), header_record("C,760,0,0,0,139"),
       140, 140, "139"},
      {"twin above its threshold", header_record("C,760,0,0,0,300"),
       header_record("C,760,0,0,0,139"), 300, 140, "139"},
      {"other model below", header_record("C,700,0,0,0,299"), header_record("C,700,0,0,0,299"), 299,
       300, "299"},
      {"other model at", header_record("C,700,0,0,0,300"), header_record("C,700,0,0,0,299"), 300,
       300, "299"},
      {"model 0", header_record("C,0,0,0,0,301"), header_record("C,0,0,0,0,299"), 301, 300, "299"},
      {"four-digit version", header_record("C,0,0,0,0,1000"), header_record("C,0,0,0,0,1000"), 1000,
       300, "299"},
      {"spaces before the version", header_record("C,700,0,0,0,  300"),
       header_record("C,700,0,0,0,  299"), 300, 300, "299"},
      {"a tab is not passed over", header_record("C,700,0,0,0,\t300"),
       header_record("C,700,0,0,0,\t300"), 300, 300, "299"},
      {"a space after the version", header_record("C,700,0,0,0,300 "),
       header_record("C,700,0,0,0,300 "), 300, 300, "299"},
      {"six values: the fifth compared, the last replaced", header_record("C,700,0,0,0,300,123"),
       header_record("C,700,0,0,0,300,299"), 300, 300, "299"},
      {"six values, fifth below", header_record("C,700,0,0,0,299,456"),
       header_record("C,700,0,0,0,299,456"), 299, 300, "299"},
      {"one-digit checksum", header_record_with_checksum(one_digit_body, "B"),
       header_record_with_checksum(one_digit_body, "B"), 300, 300, "299"},
      {"space and one digit", header_record_with_checksum(one_digit_body, " B"),
       header_record("C,700,0,0,10a,299"), 300, 300, "299"},
      {"three characters after the star", header_record_with_checksum("C,700,0,0,0,300", "0" + hex),
       header_record_with_checksum("C,700,0,0,0,300", "0" + hex), 300, 300, "299"},
      {"last comma after the star", header_record_with_checksum("C,700,0,0,0,300", hex + ","),
       header_record_with_checksum("C,700,0,0,0,300", hex + ","), 300, 300, "299"},
  };
  for (const Case& c : cases) {
    const std::string head = header_record("U,N1");
    const std::string tail = header_record("D,1,7") + END + std::string("\x01\x02\r\n", 4);
    FileState state = loaded(head + c.before + tail);
    ASSERT_EQ(parse_failure(state), std::nullopt) << c.label;
    // Reading leaves the file as it is; the copy's patch lowers the version.
    EXPECT_EQ(file_text(state), head + c.before + tail) << c.label;
    lower_config_versions(state);
    EXPECT_EQ(file_text(state), head + c.after + tail) << c.label;
    EXPECT_EQ(state.config.firmware_version, c.firmware_version) << c.label;
    EXPECT_EQ(state.legacy_threshold, c.threshold) << c.label;
    EXPECT_EQ(state.legacy_version_text, c.version_text) << c.label;
    EXPECT_EQ(state.flight_count, 1u) << c.label;
    // The four bytes after END stand for flight data, so data_start lands just past END. The patch
    // does not move it, since it keeps every length.
    EXPECT_EQ(state.data_start, head.size() + c.before.size() + tail.size() - 4) << c.label;

    // The result reads again without error.
    FileState again = loaded(file_text(state));
    EXPECT_EQ(parse_failure(again), std::nullopt) << c.label;
  }
}

TEST(ConfigPatch, EveryConfigRecordOfTheNewerFormatIsLowered) {
  const std::string first_config = header_record("C,700,1,2,3,300");
  const std::string second_config = header_record("C,760,4,5,6,140");
  // Already below the threshold, so it is left as it is, while both records at their thresholds in
  // the same file are lowered.
  const std::string older_config = header_record("C,760,4,5,6,139");
  const std::string bytes = header_record("U,FIRST") + first_config + header_record("U,SECOND") +
                            second_config + older_config + END;
  FileState state = loaded(bytes);
  ASSERT_EQ(parse_failure(state), std::nullopt);
  lower_config_versions(state);
  std::string expected = bytes;
  expected.replace(expected.find(first_config), first_config.size(),
                   header_record("C,700,1,2,3,299"));
  expected.replace(expected.find(second_config), second_config.size(),
                   header_record("C,760,4,5,6,139"));
  EXPECT_EQ(file_text(state), expected);
}

}  // namespace
}  // namespace datmend
