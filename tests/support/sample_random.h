// A small deterministic generator for the sample files and the fuzz corpus, so that they
// are the same bytes from every build, on every system and standard library.
#ifndef DATMEND_TESTS_SUPPORT_SAMPLE_RANDOM_H_
#define DATMEND_TESTS_SUPPORT_SAMPLE_RANDOM_H_

#include <cstdint>

namespace datmend::testdata {

struct SampleRandom {
  uint32_t state;

  // 0 to n - 1.
  int below(int n) {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 8) % static_cast<uint32_t>(n));
  }
  int between(int low, int high) { return low + below(high - low + 1); }
};

}  // namespace datmend::testdata

#endif  // DATMEND_TESTS_SUPPORT_SAMPLE_RANDOM_H_
