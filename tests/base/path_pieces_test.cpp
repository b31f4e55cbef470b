/*
 * Checks split_path and join_path against one table of paths. Each path must split into the drive,
 * directory, name and extension listed for it, and joining those pieces must give the path back.
 * join_path must also add a colon, separator or dot that a piece lacks. A path far past the
 * classic length limit must come through both calls whole.
 */
#include "base/path_pieces.h"

#include <gtest/gtest.h>

#include <string>

namespace datmend {
namespace {

// The longest full path of Windows' classic limit (260 bytes with the terminating zero).
// Paths are not held to it: a longer one goes to the system as it is.
constexpr size_t MAX_PATH_CHARS = 259;

// One row of the table: a path and the four pieces split_path must give for it. Joined in order,
// the pieces spell the path again, which the round-trip test relies on.
struct SplitCase {
  const char* path;
  const char* drive;
  const char* directory;
  const char* name;
  const char* extension;
};

// The rows fix the rules. A drive is a letter and colon at the start: "C:" and "z:" count, ":x"
// and "ab:c" do not. The directory runs through the last "/" or "\\". The extension starts at the
// last dot after that, so "a.b.c" gives "a.b" and ".c", ".." gives "." and ".", and the dot in
// "dir.v2/" is not taken.
const SplitCase kSplitCases[] = {
    {"", "", "", "", ""},
    {"a", "", "", "a", ""},
    {"a.dat", "", "", "a", ".dat"},
    {"R210101.DAT", "", "", "R210101", ".DAT"},
    {"a.b.c", "", "", "a.b", ".c"},
    {"name.", "", "", "name", "."},
    {".name", "", "", "", ".name"},
    {".", "", "", "", "."},
    {"..", "", "", ".", "."},
    {"data/x.dat", "", "data/", "x", ".dat"},
    {"data\\x.dat", "", "data\\", "x", ".dat"},
    {"a/b\\c/x.JPI", "", "a/b\\c/", "x", ".JPI"},
    {"data/", "", "data/", "", ""},
    {"/", "", "/", "", ""},
    {"/x", "", "/", "x", ""},
    {"dir.v2/readme", "", "dir.v2/", "readme", ""},
    {"dir.v2\\readme", "", "dir.v2\\", "readme", ""},
    {"dir.v2/.profile", "", "dir.v2/", "", ".profile"},
    {"../x.dat", "", "../", "x", ".dat"},
    {"./x", "", "./", "x", ""},
    {"C:", "C:", "", "", ""},
    {"C:x.dat", "C:", "", "x", ".dat"},
    {"C:\\logs\\x.dat", "C:", "\\logs\\", "x", ".dat"},
    {"z:/logs/x", "z:", "/logs/", "x", ""},
    {"C:.", "C:", "", "", "."},
    {":x", "", "", ":x", ""},
    {"ab:c", "", "", "ab:c", ""},
    {"C:D:x", "C:", "", "D:x", ""},
};

// Each mismatch is tagged with its path, so one failing row does not hide the others.
TEST(SplitPath, Pieces) {
  for (const SplitCase& c : kSplitCases) {
    const PathPieces pieces = split_path(c.path);
    EXPECT_EQ(pieces.drive, c.drive) << c.path;
    EXPECT_EQ(pieces.directory, c.directory) << c.path;
    EXPECT_EQ(pieces.name, c.name) << c.path;
    EXPECT_EQ(pieces.extension, c.extension) << c.path;
  }
}

// join_path must add nothing to pieces that split_path made, because each piece already carries
// its own separator, colon or dot.
TEST(JoinPath, GivesBackTheSplitPath) {
  for (const SplitCase& c : kSplitCases) {
    const PathPieces pieces = split_path(c.path);
    EXPECT_EQ(join_path(pieces.drive, pieces.directory, pieces.name, pieces.extension), c.path)
        << c.path;
  }
}

// join_path adds what a piece lacks: a backslash after a directory ending in neither separator, a
// colon after a bare drive letter, and a dot before an extension without one. Empty pieces get
// nothing, so all-empty pieces join to "".
TEST(JoinPath, AddsTheMissingSeparatorAndDot) {
  struct JoinCase {
    const char* drive;
    const char* directory;
    const char* name;
    const char* extension;
    const char* path;
  };
  const JoinCase cases[] = {
      {"", "", "", "", ""},
      {"", "logs", "F00012", ".CSV", "logs\\F00012.CSV"},
      {"", "logs/", "F00012", ".CSV", "logs/F00012.CSV"},
      {"", "logs\\", "F00012", ".CSV", "logs\\F00012.CSV"},
      {"", "", "R1-MEND", "DAT", "R1-MEND.DAT"},
      {"", "", "R1", ".DAT", "R1.DAT"},
      {"C:", "", "x", "", "C:x"},
      {"C", "", "x", "", "C:x"},
      {"D:", "\\a", "x", "dat", "D:\\a\\x.dat"},
      {"", "", "", "ext", ".ext"},
      {"", "dir", "", "", "dir\\"},
  };
  for (const JoinCase& c : cases) {
    EXPECT_EQ(join_path(c.drive, c.directory, c.name, c.extension), c.path)
        << "[" << c.drive << "][" << c.directory << "][" << c.name << "][" << c.extension << "]";
  }
}

// 300 directory bytes, a slash, 300 name bytes and ".DAT" make 605 bytes, past MAX_PATH_CHARS.
// Splitting the joined path still gives back all three pieces unchanged.
TEST(JoinPath, NeverShortensALongPath) {
  const std::string directory = std::string(300, 'd') + "/";
  const std::string name(300, 'n');
  const std::string path = join_path("", directory, name, ".DAT");
  EXPECT_EQ(path.size(), 605u);
  EXPECT_GT(path.size(), MAX_PATH_CHARS);
  const PathPieces pieces = split_path(path);
  EXPECT_EQ(pieces.directory, directory);
  EXPECT_EQ(pieces.name, name);
  EXPECT_EQ(pieces.extension, ".DAT");
}

}  // namespace
}  // namespace datmend
