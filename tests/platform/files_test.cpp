// The platform's file steps for the outputs: temporary files, which must never be created
// through what another program left under their names, and cutting a file back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/temp_dir.h"

namespace datmend {
namespace {

using testing::TempDir;

void write_text(const platform::File& file, const std::string& text) {
  ASSERT_EQ(platform::write_bytes(file, text.data(), text.size()), 0);
}

TEST(PlatformFiles, TemporaryFileIsCommittedOrDiscarded) {
  TempDir dir;
  // A leftover of an earlier run is replaced by a new, empty file.
  dir.write("page.html.tmp", std::string("left over"));
  dir.write("page.html", std::string("older page"));
  platform::File file;
  ASSERT_EQ(platform::create_temporary(dir.file("page.html.tmp"), &file), 0);
  write_text(file, "new page");
  ASSERT_EQ(file.close(), 0);
  ASSERT_EQ(platform::commit_temporary(dir.file("page.html.tmp"), dir.file("page.html")), 0);
  EXPECT_EQ(dir.list(), std::vector<std::string>{"page.html"});
  EXPECT_EQ(dir.read("page.html"), "new page");

  ASSERT_EQ(platform::create_temporary(dir.file("page.html.tmp"), &file), 0);
  write_text(file, "abandoned");
  ASSERT_EQ(file.close(), 0);
  ASSERT_EQ(platform::discard_temporary(dir.file("page.html.tmp")), 0);
  EXPECT_EQ(dir.list(), std::vector<std::string>{"page.html"});
  EXPECT_EQ(dir.read("page.html"), "new page");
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

#ifndef _WIN32
// What another program may have put under a temporary name: a link to a file of the user's,
// a link to nowhere, whose target a create through the link would make, and a directory.
TEST(PlatformFiles, TemporaryFileNeverGoesThroughALink) {
  struct Case {
    const char* label;
    bool link;
    bool target_exists;
    int error;  // of create_temporary
  };
  const Case cases[] = {
      {"link to a file", true, true, 0},
      {"link to nowhere", true, false, 0},
      {"directory", false, false, EISDIR},
  };
  for (const Case& c : cases) {
    TempDir dir;
    TempDir elsewhere;
    if (c.target_exists) elsewhere.write("target", std::string("keep me"));
    if (c.link) {
      std::filesystem::create_symlink(elsewhere.file("target"), dir.file("page.tmp"));
    } else {
      std::filesystem::create_directory(dir.file("page.tmp"));
    }
    platform::File file;
    EXPECT_EQ(platform::create_temporary(dir.file("page.tmp"), &file), c.error) << c.label;
    if (c.error == 0) {
      write_text(file, "page");
      EXPECT_FALSE(std::filesystem::is_symlink(dir.file("page.tmp"))) << c.label;
      EXPECT_EQ(dir.read("page.tmp"), "page") << c.label;
      EXPECT_EQ(platform::discard_temporary(dir.file("page.tmp")), 0);
    }
    EXPECT_EQ(elsewhere.list(),
              c.target_exists ? std::vector<std::string>{"target"} : std::vector<std::string>{})
        << c.label;
    if (c.target_exists) {
      EXPECT_EQ(elsewhere.read("target"), "keep me") << c.label;
    }
  }
}
#endif

}  // namespace
}  // namespace datmend
