/*
 * Checks that append_tenths prints a signed count of tenths as decimal text, leaving off a zero
 * tenth.
 */
#include "columns/value_field.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace datmend {
namespace {

TEST(ValueField, TenthsPrintAsTheDataRowsDo) {
  struct Case {
    int32_t tenths;
    const char* text;
  };
  // -5 gives "-0.5": the whole part is zero, yet the sign stays.
  const Case cases[] = {{0, "0"},          {5, "0.5"},           {120, "12"},
                        {142, "14.2"},     {-5, "-0.5"},         {-15, "-1.5"},
                        {-10, "-1"},       {327675, "32767.5"},  {-32768, "-3276.8"},
                        {131070, "13107"}, {-999999, "-99999.9"}};
  for (const Case& c : cases) {
    std::string out;
    append_tenths(out, c.tenths);
    EXPECT_EQ(out, c.text) << c.tenths;
  }
}

}  // namespace
}  // namespace datmend
