#include "base/text.h"

#include <gtest/gtest.h>

#include <cctype>

namespace datmend {
namespace {

TEST(TextTest, SpaceAndLowerCaseAgreeWithTheCLocale) {
  // Every byte value, against the C library in its default "C" locale.
  for (int value = 0; value < 256; ++value) {
    const char c = static_cast<char>(value);
    const bool ascii = value < 128;
    EXPECT_EQ(is_space(c), ascii && std::isspace(value) != 0) << value;
    EXPECT_EQ(lower_ascii(c), ascii ? static_cast<char>(std::tolower(value)) : c) << value;
  }
}

}  // namespace
}  // namespace datmend
