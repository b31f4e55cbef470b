// The sample files of examples/ as a golden test: converted by the real program, every
// output must equal the committed one in examples/expected/, byte for byte but for line 1
// of a CSV file, the date of the conversion.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/cli_runner.h"
#include "support/data_builder.h"
#include "support/temp_dir.h"

namespace datmend {
namespace {

using testing::CliOptions;
using testing::CliResult;
using testing::TempDir;

const std::string EXAMPLES = DATMEND_SOURCE_DIR "/examples/";

const std::vector<std::string> CSV_FILES = {"F00041-MEND.CSV", "F00042-MEND.CSV", "F00101-MEND.CSV",
                                            "F00102-MEND.CSV", "F00103-MEND.CSV"};
const std::vector<std::string> LEGACY_COPIES = {"single-MEND.DAT", "twin-MEND.DAT"};

std::string read_file(const std::string& path) {
  const std::vector<uint8_t> bytes = testdata::read_file(path);
  return std::string(bytes.begin(), bytes.end());
}

std::string after_line_one(const std::string& csv) { return csv.substr(csv.find('\n') + 1); }

// The samples in a fresh directory, converted there under UTC with `args`.
CliResult run_on_samples(const TempDir& dir, std::vector<std::string> args) {
  for (const char* name : {"single.DAT", "twin.DAT"}) dir.write(name, read_file(EXAMPLES + name));
  args.insert(args.end(), {"single.DAT", "twin.DAT"});
  CliOptions options;
  options.working_dir = dir.path();
  options.env = {{"TZ", "UTC0"}};
  return testing::run_datmend(args, options);
}

TEST(ExamplesCli, ConversionEqualsTheCommittedCsvFiles) {
  TempDir dir;
  const CliResult result = run_on_samples(dir, {});
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.output, testing::stdout_text("single.DAT\ntwin.DAT\n"));
  std::vector<std::string> expected_names = CSV_FILES;
  expected_names.insert(expected_names.end(), {"single.DAT", "twin.DAT"});
  EXPECT_EQ(dir.list(), testing::sorted(expected_names));
  for (const std::string& name : CSV_FILES) {
    const std::string expected = read_file(EXAMPLES + "expected/" + name);
    const std::string written = dir.read(name);
    // Line 1 is "\"EZSave     mm/dd/yy\"" and CR LF.
    EXPECT_EQ(written.substr(0, 12), "\"EZSave     ") << name;
    EXPECT_EQ(written.find('\n'), 22u) << name;
    EXPECT_EQ(after_line_one(written), after_line_one(expected)) << name;
  }
}

TEST(ExamplesCli, LegacyCopiesEqualTheCommittedOnes) {
  TempDir dir;
  const CliResult result = run_on_samples(dir, {"-r"});
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.output, testing::stdout_text("single.DAT\ntwin.DAT\n"));
  for (const std::string& name : LEGACY_COPIES) {
    EXPECT_EQ(dir.read(name), read_file(EXAMPLES + "expected/" + name)) << name;
  }
}

}  // namespace
}  // namespace datmend
