// The platform's file steps for the outputs: cutting a file back.
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "support/temp_dir.h"

namespace datmend {
namespace {

using testing::TempDir;

void write_text(const platform::File& file, const std::string& text) {
  ASSERT_EQ(platform::write_bytes(file, text.data(), text.size()), 0);
}

TEST(PlatformFiles, TruncatedFileGoesOnAtItsNewEnd) {
  TempDir dir;
  platform::File file;
  ASSERT_EQ(platform::create_for_writing(dir.file("log"), &file), 0);
  write_text(file, "line 1\r\nline 2\r\nli");
  ASSERT_EQ(platform::truncate_file(file, 16), 0);
  write_text(file, "line 3\r\n");
  ASSERT_EQ(file.close(), 0);
  EXPECT_EQ(dir.read("log"), "line 1\r\nline 2\r\nline 3\r\n");
}

}  // namespace
}  // namespace datmend
