#include "pages/json_text.h"

#include <gtest/gtest.h>

#include <string>

namespace datmend {
namespace {

TEST(JsonText, StringsAreEscapedForAScriptElement) {
  struct Case {
    std::string text;
    std::string json;
  };
  const Case cases[] = {
      {"N12345", "\"N12345\""},
      {"", "\"\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"tab\tline\r\n", "\"tab\\u0009line\\u000d\\u000a\""},
      {std::string("nul\0", 4), "\"nul\\u0000\""},
      {"</script><!--", "\"\\u003c/script>\\u003c!--\""},
      {"del\x7f", "\"del\\u007f\""},
      // Valid UTF-8 passes; other bytes above 127 are Latin-1 characters.
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x9b\xa9",
       "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x9b\xa9\""},
      {"caf\xe9", "\"caf\xc3\xa9\""},
      {"\xe2\x82", "\"\xc3\xa2\xc2\x82\""},              // a cut sequence
      {"\xc0\xaf", "\"\xc3\x80\xc2\xaf\""},              // an overlong "/"
      {"\xed\xa0\x80", "\"\xc3\xad\xc2\xa0\xc2\x80\""},  // a surrogate
  };
  for (const Case& c : cases) {
    // Starts empty, so out holds only what the call wrote, both quotes included.
    std::string out;
    append_json_string(out, c.text);
    EXPECT_EQ(out, c.json) << c.text;
  }
}

}  // namespace
}  // namespace datmend
