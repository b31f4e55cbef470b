#include "base/output_directory.h"

#include <gtest/gtest.h>

namespace datmend {
namespace {

// The separator this system adds after a folder typed without one.
#ifdef _WIN32
#define SEP "\\"
#else
#define SEP "/"
#endif

TEST(OutputDirectory, BesideTheInputOrInTheFolder) {
  struct Case {
    const char* input;
    const char* folder;
    const char* directory;
  };
  const Case cases[] = {
      // No folder: the input's drive and directory, exactly as typed.
      {"R260511.JPI", "", ""},
      {"logs/R260511.JPI", "", "logs/"},
      {"/media/usb/R260511.JPI", "", "/media/usb/"},
      {"C:\\data\\IN.DAT", "", "C:\\data\\"},
      {"d:x.dat", "", "d:"},
      {"dir.v2/sub/in", "", "dir.v2/sub/"},
      // A folder replaces it, with or without a closing separator.
      {"logs/R260511.JPI", "out", "out" SEP},
      {"logs/R260511.JPI", "out/", "out/"},
      {"logs/R260511.JPI", "out\\", "out\\"},
      {"R260511.JPI", "/media/out", "/media/out" SEP},
      {"R260511.JPI", "..\\out", "..\\out" SEP},
      {"C:\\data\\IN.DAT", "D:\\out", "D:\\out" SEP},
      {"R260511.JPI", ".", "." SEP},
      {"R260511.JPI", "/", "/"},
#ifdef _WIN32
      // A drive alone is that drive's current directory, not its root.
      {"R260511.JPI", "D:", "D:"},
#else
      {"R260511.JPI", "D:", "D:/"},
#endif
  };
  for (const Case& c : cases) {
    EXPECT_EQ(output_directory(c.input, c.folder), c.directory) << c.input << " " << c.folder;
  }
}

}  // namespace
}  // namespace datmend
