/*
 * Tests how command-line arguments are recognized and applied to an Options value. is_switch looks
 * only at the lead character and, off Windows, at whether a later slash makes the argument a path.
 * apply_switch then acts on the letter after the lead character, ignoring case. It sets the
 * matching option and returns whether to go on, show usage or show the version. Errors are caught
 * by error_of as message text, so bad switches can be checked as strings. Separate tests cover
 * option accumulation across calls, verbatim -o folders, whole-word long forms and the version
 * line.
 */
#include "driver/switches.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fatal_message.h"

namespace datmend {
namespace {

// One argument and the Options fields expected after applying it to a default Options. The four
// trailing flags default to false, so most rows list only the first three values.
struct SwitchCase {
  const char* arg;
  bool rewrite;
  bool no_suffix;
  // The -f value as the table shows it is read: leading whitespace and one sign are skipped, and
  // digits stop at the first non-digit. The value is clamped to the signed 32-bit range, then its
  // low 16 bits are kept. For example, 65537 gives 1, -1 gives 65535 and -65535 gives 1.
  // 2147483648 is held at 2147483647 (0x7FFFFFFF), which gives 65535. -2147483649 is held at
  // -2147483648, which gives 0.
  uint16_t only_flight;
  bool pages = false;
  bool flight_log = false;
  bool history = false;
  bool keep_going = false;
};

// Each switch applied to clear Options.
const SwitchCase kApplied[] = {
    {"-r", true, false, 0},
    {"-R", true, false, 0},
    {"/r", true, false, 0},
    {"/R", true, false, 0},
    {"-s", false, true, 0},
    {"-S", false, true, 0},
    {"/s", false, true, 0},
    {"-rs", true, false, 0},
    {"-sr", false, true, 0},
    {"-sfoo", false, true, 0},
    {"-rubbish", true, false, 0},
    {"-f7", false, false, 7},
    {"-F7", false, false, 7},
    {"/f7", false, false, 7},
    {"/F7", false, false, 7},
    {"-fabc", false, false, 0},
    {"-f0", false, false, 0},
    {"-f007", false, false, 7},
    {"-f-1", false, false, 65535},
    {"-f65535", false, false, 65535},
    {"-f65536", false, false, 0},
    {"-f65537", false, false, 1},
    {"-f+3", false, false, 3},
    {"-f  12", false, false, 12},
    {"-f\t\n\v\f\r5", false, false, 5},
    {"-f12abc", false, false, 12},
    {"-f1 2", false, false, 1},
    {"-f+", false, false, 0},
    {"-f-", false, false, 0},
    {"-f+-3", false, false, 0},
    {"-f 12", false, false, 12},
    // Beyond the signed 32-bit range the value is held at the nearer end first.
    {"-f2147483647", false, false, 65535},
    {"-f2147483648", false, false, 65535},
    {"-f99999999999", false, false, 65535},
    {"-f-2147483648", false, false, 0},
    {"-f-2147483649", false, false, 0},
    {"-f-99999999999", false, false, 0},
    {"-f-2147483647", false, false, 1},
    {"-f000000000000000000000000000000000000009", false, false, 9},
    {"-f99999999999999999999999999999999999999", false, false, 65535},
    {"-f-65537", false, false, 65535},
    {"-f-65535", false, false, 1},
    // Only the letter counts, whatever follows (is_switch decides which arguments get here).
    {"/srv/a.dat", false, true, 0},
    {"/root/a.dat", true, false, 0},
    {"/f12/x", false, false, 12},
    // "-p" is accepted; "-l" asks for the flight log.
    {"-p", false, false, 0, true, false},
    {"-P", false, false, 0, true, false},
    {"/p", false, false, 0, true, false},
    {"/P", false, false, 0, true, false},
    {"-l", false, false, 0, false, true},
    {"-L", false, false, 0, false, true},
    {"/l", false, false, 0, false, true},
    {"/L", false, false, 0, false, true},
    {"-lp", false, false, 0, false, true},
    {"-pl", false, false, 0, true, false},
    {"/lib/a.dat", false, false, 0, false, true},
    // "-a" gathers the aircraft's history, "-k" keeps going past a damaged file.
    {"-a", false, false, 0, false, false, true, false},
    {"/A", false, false, 0, false, false, true, false},
    {"-ak", false, false, 0, false, false, true, false},
    {"-k", false, false, 0, false, false, false, true},
    {"/K", false, false, 0, false, false, false, true},
};

// A fresh Options each time, so an error case cannot be affected by an earlier call. The result is
// the fatal message text, or "(no error)" when apply_switch returns normally.
std::string error_of(const char* arg) {
  Options options;
  return testing::fatal_message([&] { apply_switch(arg, options); }).value_or("(no error)");
}

TEST(ApplySwitch, SetsOptions) {
  for (const SwitchCase& c : kApplied) {
    // Without chart-page support built in, every -p row must fail instead of setting pages, so the
    // remaining field checks are skipped for it.
    if (c.pages && !DATMEND_PAGES) {
      EXPECT_EQ(error_of(c.arg), "Chart pages are not part of this build.") << c.arg;
      continue;
    }
    Options options;
    // Every row is a switch that applies, so each must return kApplied as well as set the listed
    // fields.
    EXPECT_EQ(apply_switch(c.arg, options), SwitchAction::kApplied) << c.arg;
    EXPECT_EQ(options.rewrite, c.rewrite) << c.arg;
    EXPECT_EQ(options.no_suffix, c.no_suffix) << c.arg;
    EXPECT_EQ(options.only_flight, c.only_flight) << c.arg;
    EXPECT_EQ(options.pages, c.pages) << c.arg;
    EXPECT_EQ(options.flight_log, c.flight_log) << c.arg;
    EXPECT_EQ(options.history, c.history) << c.arg;
    EXPECT_EQ(options.keep_going, c.keep_going) << c.arg;
  }
}

// Switches only ever set their own option. There is no switch that clears rewrite or no_suffix
// once set.
TEST(ApplySwitch, ChangesOnlyItsOwnOptionAndNothingClearsOthers) {
  Options options;
  apply_switch("-r", options);
  apply_switch("-s", options);
  apply_switch("-f9", options);
  EXPECT_TRUE(options.rewrite);
  EXPECT_TRUE(options.no_suffix);
  EXPECT_EQ(options.only_flight, 9);
  // A later -f# replaces an earlier one, and -f0 goes back to every flight.
  apply_switch("-f0", options);
  EXPECT_EQ(options.only_flight, 0);
  // Repeating -r after -s leaves no_suffix set: -r does not turn off -s, even though "-rs" alone
  // sets only rewrite.
  apply_switch("-r", options);
  EXPECT_TRUE(options.rewrite);
  EXPECT_TRUE(options.no_suffix);
}

TEST(ApplySwitch, UsageLeavesOptionsAlone) {
  for (const char* arg : {"-?", "/?", "-?x", "/?r"}) {
    Options options;
    // only_flight is preset to a nonzero value so the test can see that a usage request leaves it
    // as it was.
    options.only_flight = 4;
    // Any argument whose letter is "?" asks for usage, whatever characters follow it.
    EXPECT_EQ(apply_switch(arg, options), SwitchAction::kShowUsage) << arg;
    EXPECT_FALSE(options.rewrite) << arg;
    EXPECT_FALSE(options.no_suffix) << arg;
    EXPECT_EQ(options.only_flight, 4) << arg;
  }
}

TEST(ApplySwitch, OutputFolderAsTyped) {
  struct Case {
    const char* arg;
    const char* folder;
  };
  // Everything after the letter is the folder, untrimmed: a leading space stays, and "-oo" gives
  // "o" because only the first o is the switch letter.
  const Case cases[] = {
      {"-oout", "out"},
      {"-O../out", "../out"},
      {"/oD:\\flights\\", "D:\\flights\\"},
      {"-o/media/out", "/media/out"},
      {"-o a b", " a b"},
      {"-oo", "o"},
  };
  for (const Case& c : cases) {
    Options options;
    EXPECT_EQ(apply_switch(c.arg, options), SwitchAction::kApplied) << c.arg;
    EXPECT_EQ(options.output_folder, c.folder) << c.arg;
    // Setting a folder must not turn on any flag option.
    EXPECT_FALSE(options.rewrite || options.no_suffix || options.pages || options.flight_log);
  }
  // A later folder replaces the earlier one.
  Options options;
  apply_switch("-oA", options);
  apply_switch("-s", options);
  apply_switch("-oB", options);
  EXPECT_EQ(options.output_folder, "B");
  EXPECT_TRUE(options.no_suffix);
}

// The "Unknown switch" message ends in a newline and echoes the argument as typed. The -f and -o
// messages have no newline.
TEST(ApplySwitch, Errors) {
  const char* const kFlightMessage =
      "-f argument must have the flight# follow without space separating it.";
  struct ErrorCase {
    const char* arg;
    std::string message;
  };
  const ErrorCase cases[] = {
      {"-f", kFlightMessage},
      {"-F", kFlightMessage},
      {"/f", kFlightMessage},
      {"-o", "-o argument must have the folder follow without space separating it."},
      {"/O", "-o argument must have the folder follow without space separating it."},
      {"-x", "Unknown switch -x\n"},
      {"-X", "Unknown switch -X\n"},
      {"-", "Unknown switch -\n"},
      {"/", "Unknown switch /\n"},
      {"--r", "Unknown switch --r\n"},
      {"-1", "Unknown switch -1\n"},
      {"- r", "Unknown switch - r\n"},
      {"/tmp/x.dat", "Unknown switch /tmp/x.dat\n"},
      {"/home/me/a b.dat", "Unknown switch /home/me/a b.dat\n"},
      // Only A to Z are lowered.
      {"-\xc3\x89", "Unknown switch -\xc3\x89\n"},
      {"-%s%n", "Unknown switch -%s%n\n"},
  };
  // Each case runs on a fresh Options through error_of, and compares the whole message.
  for (const ErrorCase& c : cases) EXPECT_EQ(error_of(c.arg), c.message) << c.arg;
}

// Only a leading "-" or "/" can make a switch. A backslash, a drive letter or a leading space does
// not.
TEST(IsSwitch, FirstCharacterDecides) {
  EXPECT_TRUE(is_switch("-"));
  EXPECT_TRUE(is_switch("/"));
  EXPECT_TRUE(is_switch("-r"));
  EXPECT_FALSE(is_switch(""));
  EXPECT_FALSE(is_switch("a.dat"));
  EXPECT_FALSE(is_switch("\\tmp\\a.dat"));
  EXPECT_FALSE(is_switch("C:/a.dat"));
  EXPECT_FALSE(is_switch(" -r"));
}

TEST(IsSwitch, SlashAndAnotherSlash) {
  // Switches on every system: no second "/" after the first character.
  for (const char* arg : {"/r", "/s", "/f12", "/?", "/x.DAT", "/tmp\\a.dat", "-r/x", "--a/b"}) {
    EXPECT_TRUE(is_switch(arg)) << arg;
  }
  // Absolute paths on POSIX; switches on Windows, as on the home platform.
#ifdef _WIN32
  const bool switch_expected = true;
#else
  const bool switch_expected = false;
#endif
  // On POSIX these are taken as absolute paths because a second "/" follows the first character.
  // On Windows they count as switches.
  for (const char* arg : {"/tmp/a.dat", "/media/usb/*.JPI", "//", "/f12/x", "/r/"}) {
    EXPECT_EQ(is_switch(arg), switch_expected) << arg;
  }
}

// Long forms are case-sensitive and must match the whole argument. Any other text starting with
// "--" is reported as an unknown switch, as in the loop below.
TEST(ApplySwitch, LongFormsMatchWhole) {
  struct Case {
    const char* arg;
    SwitchAction action;
  };
  for (const Case& c :
       {Case{"--help", SwitchAction::kShowUsage}, Case{"--version", SwitchAction::kShowVersion}}) {
    Options options;
    EXPECT_EQ(apply_switch(c.arg, options), c.action) << c.arg;
    EXPECT_FALSE(options.rewrite || options.no_suffix || options.only_flight != 0) << c.arg;
  }
  for (const char* arg : {"--helpx", "--HELP", "--Version", "--versio", "--", "--help=1"}) {
    EXPECT_EQ(error_of(arg), std::string("Unknown switch ") + arg + "\n") << arg;
  }
}

// VERSION_TEXT must be the program name, a space, a nonempty DATMEND_VERSION and a line end.
TEST(VersionText, NameVersionAndLineEnd) {
  EXPECT_EQ(std::string(VERSION_TEXT), std::string("datmend ") + DATMEND_VERSION + "\n");
  EXPECT_STRNE(DATMEND_VERSION, "");
}

}  // namespace
}  // namespace datmend
