/*
 * Tests the name helpers the platform uses to expand file patterns. wildcard_match takes '*' as
 * any run of characters and '?' as exactly one, with ASCII letters matching in either case.
 * has_wildcard, name_order_less and find_matching_entries, which lists a directory's entries that
 * match a pattern, are covered too. The FindMatchingEntries fixture lays out two .dat files in
 * different cases, a text file and a directory named sub.dat. Each search starts from a non-empty
 * vector, to show that the result replaces it.
 */
#include "platform/wildcard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/temp_dir.h"

namespace datmend {
namespace {

TEST(WildcardMatch, Table) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  // Brackets are plain characters, "." and ".." are names like any other, '*' may match nothing,
  // and the whole name must be consumed, so a trailing space fails.
  const Case cases[] = {
      {"*", "", true},
      {"*", "a.dat", true},
      {"*", ".", true},
      {"*", "..", true},
      {"", "", true},
      {"", "a", false},
      {"a", "", false},
      {"?", "", false},
      {"?", "a", true},
      {"?", "ab", false},
      {"??", "ab", true},
      {"*.dat", "a.dat", true},
      {"*.dat", "A.DAT", true},
      {"*.DAT", "r1.dat", true},
      {"*.dat", ".dat", true},
      {"*.dat", "a.datx", false},
      {"*.dat", "a.da", false},
      {"*.dat", "adat", false},
      {"*.*", "noext", false},
      {"*.*", "a.b", true},
      {"R*.DAT", "r210101.dat", true},
      {"R*.DAT", "xr.dat", false},
      {"a*b*c", "abc", true},
      {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYbZ", false},
      {"a*b*c", "acb", false},
      {"*a*", "bab", true},
      {"**", "x", true},
      {"*?", "", false},
      {"*?", "x", true},
      {"?*?", "x", false},
      {"f?????.csv", "F00012.CSV", true},
      {"f?????.csv", "F0001.CSV", false},
      {"Mixed.Dat", "mIXED.dAT", true},
      {"a.dat", "a.dat ", false},
      // Only ASCII letters are matched without regard to case.
      {"\xc3\xa9.dat", "\xc3\x89.dat", false},
      {"[ab].dat", "a.dat", false},
      {"[ab].dat", "[ab].dat", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::wildcard_match(c.pattern, c.name), c.match)
        << "'" << c.pattern << "' vs '" << c.name << "'";
  }
}

TEST(WildcardMatch, ManyStarsStayFast) {
  // Would take ages with naive backtracking.
  const std::string pattern = std::string(30, '*') + "b";
  const std::string name(10000, 'a');
  EXPECT_FALSE(platform::wildcard_match(pattern, name));
  EXPECT_TRUE(platform::wildcard_match(pattern, name + "b"));
}

TEST(HasWildcard, StarOrQuestionMark) {
  // Only '*' and '?' count; a slash does not.
  EXPECT_TRUE(platform::has_wildcard("*"));
  EXPECT_TRUE(platform::has_wildcard("a?/"));
  EXPECT_FALSE(platform::has_wildcard("data/x.dat"));
  EXPECT_FALSE(platform::has_wildcard(""));
}

TEST(NameOrder, Pairs) {
  struct Case {
    const char* before;
    const char* after;
  };
  // Letters compare as capitals, so '_' follows each letter; names equal in that order fall back
  // to plain bytes, where capitals come first.
  const Case cases[] = {
      {"A.DAT", "b.DAT"},
      {"a.dat", "B.DAT"},
      {"b.DAT", "c.dat"},
      // "_" lies between "Z" and "a" in plain bytes; letters compare as capitals.
      {"c.dat", "_x.DAT"},
      {"Z", "_"},
      {"z", "_"},
      {"[", "_"},
      {"Z", "["},
      // A name before the longer names it begins.
      {"A", "A.DAT"},
      {"r1", "R10"},
      {"R1.DAT", "R10.DAT"},
      {"", "a"},
      // Names equal without regard to case: plain byte order.
      {"A.DAT", "a.dat"},
      {"A.dat", "a.DAT"},
      {"R1.DAT", "r1.DAT"},
      // Bytes above 127 after every ASCII character, as unsigned bytes.
      {"~", "\xc3\x89"},
      {"z.dat", "\xc3\xa9.dat"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(platform::name_order_less(c.before, c.after)) << c.before << " < " << c.after;
    EXPECT_FALSE(platform::name_order_less(c.after, c.before)) << c.after << " < " << c.before;
  }
  // No name is less than itself, so the order is strict, as std::sort needs.
  for (const char* name : {"", "a.dat", "A.DAT"}) {
    EXPECT_FALSE(platform::name_order_less(name, name)) << name;
  }
}

TEST(NameOrder, SortsAList) {
  // A.DAT comes before a.dat by the byte tie-break, r1 before R10 as its prefix, and _x.DAT last
  // after the letters.
  std::vector<std::string> names = {"b.DAT", "_x.DAT", "a.dat", "A.DAT", "c.dat", "R10", "r1"};
  std::sort(names.begin(), names.end(), platform::name_order_less);
  EXPECT_EQ(names,
            (std::vector<std::string>{"A.DAT", "a.dat", "b.DAT", "c.dat", "r1", "R10", "_x.DAT"}));
}

class FindMatchingEntries : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.write("a.dat", "1");
    dir_.write("B.DAT", "2");
    dir_.write("c.txt", "3");
    ASSERT_TRUE(std::filesystem::create_directory(dir_.file("sub.dat")));
  }

  std::vector<std::string> find(const std::string& pattern, bool expect_found = true) {
    // A stale entry shows that the search replaces the list, on success and on failure alike.
    std::vector<std::string> names = {"stale"};
    const int error = platform::find_matching_entries(dir_.path() + "/", pattern, &names);
    // Success and ENOENT go together: zero on a match, ENOENT when nothing matches.
    EXPECT_EQ(error == 0, expect_found) << pattern;
    EXPECT_EQ(error, expect_found ? 0 : ENOENT) << pattern;
    return names;
  }

  static std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
  }

  testing::TempDir dir_;
};

TEST_F(FindMatchingEntries, WildcardsAndCase) {
  // sub.dat is a directory and still matches; letter case is ignored.
  EXPECT_EQ(sorted(find("*.dat")), (std::vector<std::string>{"B.DAT", "a.dat", "sub.dat"}));
  EXPECT_EQ(find("?.TXT"), std::vector<std::string>{"c.txt"});
  // A name without wildcards gives the entry under its stored letter case.
  EXPECT_EQ(find("b.dat"), std::vector<std::string>{"B.DAT"});
  EXPECT_EQ(find("A.DAT"), std::vector<std::string>{"a.dat"});
  EXPECT_TRUE(find("nothing.dat", false).empty());
  // An empty pattern finds nothing, as no entry has an empty name.
  EXPECT_TRUE(find("", false).empty());
}

TEST_F(FindMatchingEntries, DotsComeFirst) {
  // '*' also matches "." and "..", which lead the list before the directory's own entries.
  const std::vector<std::string> names = find("*");
  ASSERT_EQ(names.size(), 6u);
  EXPECT_EQ(names[0], ".");
  EXPECT_EQ(names[1], "..");
  EXPECT_EQ(sorted({names.begin() + 2, names.end()}),
            (std::vector<std::string>{"B.DAT", "a.dat", "c.txt", "sub.dat"}));
  // ".*" matches only the two dot entries, as no file here begins with a dot.
  EXPECT_EQ(find(".*"), (std::vector<std::string>{".", ".."}));
  EXPECT_EQ(find(".."), std::vector<std::string>{".."});
}

// The Windows build keeps the order of the system's listing.
#ifndef _WIN32
TEST_F(FindMatchingEntries, SortedByNameAfterTheDots) {
  // Outside Windows the entries after the dots follow name_order_less, the order checked in
  // NameOrder.
  EXPECT_EQ(find("*"), (std::vector<std::string>{".", "..", "a.dat", "B.DAT", "c.txt", "sub.dat"}));
  dir_.write("_a.dat", "5");
  dir_.write("A.DAT", "6");
  EXPECT_EQ(find("*.dat"),
            (std::vector<std::string>{"A.DAT", "a.dat", "B.DAT", "sub.dat", "_a.dat"}));
}

TEST_F(FindMatchingEntries, NamesHoldingBackslashAreLeftOut) {
  // Backslash separates directories in these paths, as the last test shows, and an entry whose
  // name holds one is not listed.
  dir_.write("x\\y.dat", "7");
  EXPECT_EQ(find("*.dat"), (std::vector<std::string>{"a.dat", "B.DAT", "sub.dat"}));
  EXPECT_TRUE(find("x*", false).empty());
}
#endif

TEST_F(FindMatchingEntries, DirectoriesThatCannotBeSearched) {
  const std::string cases[] = {
      dir_.path() + "/missing/",
      dir_.path() + "/a.dat/",  // a file, not a directory
      dir_.path() + "/s*/",     // wildcards only in the last component
      dir_.path() + "/su?.dat/",
  };
  for (const std::string& directory : cases) {
    std::vector<std::string> names = {"stale"};
    EXPECT_EQ(platform::find_matching_entries(directory, "*", &names), ENOENT) << directory;
    EXPECT_TRUE(names.empty()) << directory;
  }
}

TEST_F(FindMatchingEntries, BackslashSeparatesDirectories) {
  dir_.write("sub.dat/inner.dat", "4");
  std::vector<std::string> names;
  // Backslashes separate the directories here, and the uppercase pattern finds inner.dat.
  ASSERT_EQ(platform::find_matching_entries(dir_.path() + "\\sub.dat\\", "*.DAT", &names), 0);
  EXPECT_EQ(names, std::vector<std::string>{"inner.dat"});
}

}  // namespace
}  // namespace datmend
