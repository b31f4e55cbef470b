// Whether this build has the chart pages of "-p": a build configured with
// -DDATMEND_PAGES=OFF leaves them out and refuses "-p", and the tests that need them say so
// and skip themselves there.
#ifndef DATMEND_TESTS_SUPPORT_PAGES_BUILD_H_
#define DATMEND_TESTS_SUPPORT_PAGES_BUILD_H_

#include <gtest/gtest.h>

// A statement for the start of a test body (GTEST_SKIP returns from it).
#define DATMEND_SKIP_WITHOUT_PAGES() \
  if (!DATMEND_PAGES)                \
  GTEST_SKIP() << "needs the chart pages, which this build leaves out (DATMEND_PAGES=OFF)"

#endif  // DATMEND_TESTS_SUPPORT_PAGES_BUILD_H_
