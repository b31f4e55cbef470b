/*
 * Checks how a flight record is read into a sample. read_record_layout finds the record's parts,
 * apply_record adds each slot's delta and scale bytes to the sample's 16-bit values and
 * not-available marks, and finish_sample then merges the RPM high byte and computes each engine's
 * cylinder spread in dif. Fixed cases pin single rules, and a randomized test compares the decoder
 * with plain_apply and plain_finish, which restate the rules one slot at a time. Samples are
 * prepared by reset_sample for their model; the twin model differs in slot 42 and in having a
 * second dif.
 */
#include "flight/record_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "flight/record_layout.h"
#include "support/data_builder.h"

namespace datmend {
namespace {

using testdata::ChecksumForm;
using testdata::DataFileSpec;
using testdata::FlightSpec;
using testdata::RecordSpec;

// Serves as the single-engine model, since the plain rules below tell only TWIN_MODEL apart from
// every other value.
constexpr uint16_t SINGLE = 700;
// The feature-flag bit that makes finish_sample fold slot 42 into slot 41 as its high byte.
constexpr uint32_t BIT_26 = 0x04000000;

// Feature flags with the cylinder bits 2 to 2 + n - 1.
constexpr uint32_t cylinders(int n) { return ((1u << n) - 1) << 2; }

// NA marks form a bit set: the byte is slot / 8 and the bit is slot % 8, counted from the low end,
// so slot 9 is bit 1 of byte 1.
bool is_na(const SampleRecord& sample, int slot) { return test_bit(sample.na_bits.data(), slot); }

void set_na(SampleRecord& sample, int slot) {
  sample.na_bits[slot / 8] = static_cast<uint8_t>(sample.na_bits[slot / 8] | (1 << (slot % 8)));
}

// Applies one encoded record, through the same layout walk the decoder uses.
void apply(SampleRecord& sample, const std::vector<uint8_t>& bytes, uint16_t model) {
  // A failed ASSERT_TRUE here returns from this helper only, not from the calling test, and leaves
  // the sample untouched.
  RecordLayout layout;
  ASSERT_TRUE(read_record_layout(bytes, &layout));
  apply_record(sample, bytes, layout, model);
}

void apply(SampleRecord& sample, const RecordSpec& record, uint16_t model) {
  apply(sample, testdata::encode_record(record, ChecksumForm::kSum), model);
}

struct DifCase {
  const char* label;
  uint16_t model;
  uint32_t flags;
  std::vector<std::pair<int, int16_t>> values;  // all other slots hold 240
  std::vector<int> na;
  // -32768 means no slot contributed: the maximum starts at -1 and the minimum at 32767, and -1 -
  // 32767 is -32768.
  int16_t dif0;
  int16_t dif1;
};

TEST(FinishSample, DifOverTheCylinderSlots) {
  const std::vector<DifCase> cases = {
      {"no cylinder bit", SINGLE, 0, {}, {}, -32768, 0},
      {"no cylinder bit, twin", TWIN_MODEL, 0, {}, {}, -32768, -32768},
      {"bit 2 missing: no cylinder", SINGLE, cylinders(6) & ~4u, {{1, 900}}, {}, -32768, 0},
      {"six cylinders leave slot 24 out",
       SINGLE,
       cylinders(6),
       {{0, 900}, {1, 880}, {2, 875}, {3, 870}, {4, 890}, {5, 885}, {24, 2000}, {6, 5}},
       {},
       30,
       0},
      {"seven cylinders take slot 24, not 25",
       SINGLE,
       cylinders(7),
       {{0, 300}, {24, 1000}, {25, 5000}},
       {},
       760,
       0},
      {"the run of bits stops at a gap",
       SINGLE,
       cylinders(2) | (1u << 5),
       {{0, 250}, {3, 1000}},
       {},
       10,
       0},
      {"NA slots are passed over", SINGLE, cylinders(4), {{0, 9000}, {1, 230}}, {0}, 10, 0},
      {"all E slots NA", SINGLE, cylinders(3), {}, {0, 1, 2}, -32768, 0},
      {"the maximum starts at -1", SINGLE, cylinders(2), {{0, -10}, {1, -5}}, {}, 9, 0},
      {"the difference wraps to 16 bits",
       SINGLE,
       cylinders(2),
       {{0, 32767}, {1, -32768}},
       {},
       -1,
       0},
      {"twin: second engine in slots 24 to 29",
       TWIN_MODEL,
       cylinders(6),
       {{0, 200}, {5, 300}, {24, 100}, {29, 600}, {30, 9000}},
       {},
       100,
       500},
      {"twin, nine cylinders: both engines share slots 24 to 26",
       TWIN_MODEL,
       cylinders(9),
       {{0, 200}, {26, 400}, {29, 100}},
       {},
       200,
       300},
      {"twin: one engine all NA", TWIN_MODEL, cylinders(2), {{0, 250}}, {24, 25}, 10, -32768},
  };
  for (const DifCase& c : cases) {
    SampleRecord sample;
    reset_sample(sample, c.model);
    for (const auto& [slot, value] : c.values) sample.values[slot] = value;
    for (int slot : c.na) set_na(sample, slot);
    const SampleRecord before = sample;
    // None of these flags has bit 26, so the values and marks must come out unchanged and only dif
    // may move.
    finish_sample(sample, c.flags, c.model);
    EXPECT_EQ(sample.dif[0], c.dif0) << c.label;
    EXPECT_EQ(sample.dif[1], c.dif1) << c.label;
    EXPECT_EQ(sample.values, before.values) << c.label;
    EXPECT_EQ(sample.na_bits, before.na_bits) << c.label;
  }
}

struct RpmCase {
  const char* label;
  uint16_t model;
  uint32_t flags;
  int16_t rpm;
  int16_t high;
  int16_t rpm_after;
  int16_t high_after;
};

// With bit 26 set, RPM gains 256 times the high slot in 16 bits. For example, 32767 + 256 wraps to
// -32513, and the twin case 240 + 240 * 256 = 61680 wraps to -3856.
TEST(FinishSample, MergesTheRpmHighByteWithBit26) {
  const std::vector<RpmCase> cases = {
      {"bit 26 clear: nothing moves", SINGLE, cylinders(6), 2400, 3, 2400, 3},
      {"positive high byte", SINGLE, BIT_26, 224, 9, 224 + 9 * 256, 0},
      {"negative high byte", SINGLE, BIT_26, 224, -3, 224 - 768, 0},
      {"wraps modulo 65536", SINGLE, BIT_26, 32767, 1, -32513, 0},
      {"twin merges too", TWIN_MODEL, BIT_26, 240, 240, -3856, 0},
  };
  for (const RpmCase& c : cases) {
    SampleRecord sample;
    reset_sample(sample, c.model);
    sample.values[RPM_SLOT] = c.rpm;
    sample.values[RPM_HIGH_SLOT] = c.high;
    finish_sample(sample, c.flags, c.model);
    EXPECT_EQ(sample.values[RPM_SLOT], c.rpm_after) << c.label;
    EXPECT_EQ(sample.values[RPM_HIGH_SLOT], c.high_after) << c.label;
  }
}

TEST(ApplyRecord, SevenByteExample) {
  // Bit 0 of byte 0 brings one field-map byte after the three-byte head. Its value 0x03 selects
  // slots 0 and 1, with deltas 5 (240 + 5 = 245) and 0, which marks slot 1 NA and keeps its value.
  // The final 0x07 is left for the checksum.
  const std::vector<uint8_t> bytes = {0x01, 0x00, 0x00, 0x03, 0x05, 0x00, 0x07};
  SampleRecord sample;
  reset_sample(sample, SINGLE);
  SampleRecord expected = sample;
  apply(sample, bytes, SINGLE);
  expected.values[0] = 245;
  set_na(expected, 1);
  EXPECT_EQ(sample.values, expected.values);
  EXPECT_EQ(sample.na_bits, expected.na_bits);
}

TEST(ApplyRecord, ZeroDeltaMarksNaAndKeepsTheValue) {
  SampleRecord sample;
  reset_sample(sample, SINGLE);
  // Slot 9 becomes 240 + 20 = 260, and then a zero delta marks it NA while adding nothing.
  apply(sample, RecordSpec().change(9, 20).not_available(47), SINGLE);
  apply(sample, RecordSpec().not_available(9), SINGLE);
  EXPECT_TRUE(is_na(sample, 9));
  EXPECT_TRUE(is_na(sample, 47));
  EXPECT_EQ(sample.values[9], 260);
  // A later delta clears the mark and applies to the kept value.
  apply(sample, RecordSpec().change(9, -7), SINGLE);
  EXPECT_FALSE(is_na(sample, 9));
  EXPECT_EQ(sample.values[9], 253);
  EXPECT_TRUE(is_na(sample, 47));
}

TEST(ApplyRecord, ScaleBytes) {
  SampleRecord sample;
  reset_sample(sample, SINGLE);
  apply(sample, RecordSpec().not_available(2).not_available(25), SINGLE);
  // A zero scale byte changes neither the value nor the mark, set or clear.
  apply(sample, RecordSpec().scale(2, 0).scale(0, 0).scale(25, 0), SINGLE);
  EXPECT_TRUE(is_na(sample, 2));
  EXPECT_TRUE(is_na(sample, 25));
  EXPECT_FALSE(is_na(sample, 0));
  EXPECT_EQ(sample.values[0], 240);
  EXPECT_EQ(sample.values[2], 240);
  // A non-zero one clears the mark and counts 256 per unit, subtracted with the sign flag.
  apply(sample, RecordSpec().scale(2, 1).scale(31, 2, true).scale(7, 0x80), SINGLE);
  EXPECT_FALSE(is_na(sample, 2));
  EXPECT_EQ(sample.values[2], 240 + 256);
  // Slot 31 is bit 7 of the second scale byte (24 + 7), and its sign flag subtracts the 512.
  EXPECT_EQ(sample.values[31], 240 - 512);
  EXPECT_EQ(sample.values[7], static_cast<int16_t>(240 + 0x8000));
  // Delta and scale of one slot together: -600 is delta 0x58 and scale 2, both subtracted.
  apply(sample, RecordSpec().change(3, -600), SINGLE);
  EXPECT_EQ(sample.values[3], 240 - 600);
}

TEST(ApplyRecord, ValuesWrapModulo65536) {
  SampleRecord sample;
  reset_sample(sample, SINGLE);
  sample.values[10] = 32767;
  sample.values[11] = -32768;
  // The sign flag on slot 11 subtracts 1, so both values cross the int16_t limits and wrap.
  apply(sample, RecordSpec().delta(10, 1).delta(11, 1, true), SINGLE);
  EXPECT_EQ(sample.values[10], -32768);
  EXPECT_EQ(sample.values[11], 32767);
}

TEST(ApplyRecord, SingleEngineRpmHighByte) {
  // Sign flag 41 set, 42 clear, deltas 0x10 and 3: RPM drops by 16 + 3 x 256 = 784.
  SampleRecord sample;
  reset_sample(sample, SINGLE);
  // For the single model, slot 42 starts at 0, so delta 3 leaves 3, and sign flag 41 then negates
  // the whole high byte to -3.
  apply(sample, RecordSpec().delta(41, 0x10, true).delta(42, 3), SINGLE);
  EXPECT_EQ(sample.values[41], 240 - 16);
  EXPECT_EQ(sample.values[42], -3);
  // 224 + (-3 * 256) = -544, which is 240 - 784.
  finish_sample(sample, BIT_26, SINGLE);
  EXPECT_EQ(sample.values[41], 240 - 784);
  EXPECT_EQ(sample.values[42], 0);

  // A zero delta for slot 41 with a non-zero high byte leaves RPM available ...
  apply(sample, RecordSpec().delta(41, 0).delta(42, 1), SINGLE);
  EXPECT_FALSE(is_na(sample, 41));
  finish_sample(sample, BIT_26, SINGLE);
  EXPECT_EQ(sample.values[41], 240 - 784 + 256);
  // ... and without one marks it NA.
  apply(sample, RecordSpec().delta(41, 0), SINGLE);
  EXPECT_TRUE(is_na(sample, 41));
}

TEST(ApplyRecord, TwinSlot42IsAnOrdinaryValue) {
  SampleRecord sample;
  reset_sample(sample, TWIN_MODEL);
  // For the twin model, sign flag 41 and slot 42 play no part in the RPM rule, and slot 42 starts
  // at 240.
  apply(sample, RecordSpec().delta(41, 0, true).delta(42, 3), TWIN_MODEL);
  EXPECT_EQ(sample.values[42], 243);  // not negated
  EXPECT_TRUE(is_na(sample, 41));     // and not able to make RPM available
}

// The record rules applied the plain way, one slot at a time, as a check on the decoder's
// bit-set walks.
struct PlainRecord {
  // False when a map byte, delta, scale byte or the closing checksum byte is missing.
  bool complete = false;
  size_t checksum_offset = 0;
};

// Byte 0 bits 0 to 5 say which of six field-map bytes follow the three-byte head, bits 6 and 7
// which of two scale-map bytes, and byte 1 bits 0 to 5 which of six sign-map bytes. Then come one
// delta per field-map slot and one scale byte per scale-map bit. At least three bytes are needed,
// as bytes 0 and 1 are read unchecked.
PlainRecord plain_apply(SampleRecord& sample, const std::vector<uint8_t>& record, uint16_t model) {
  uint8_t field[6] = {}, scale[2] = {}, sign[6] = {};
  size_t pos = 3;
  auto read = [&](uint8_t& out) {
    if (pos >= record.size()) return false;
    out = record[pos++];
    return true;
  };
  for (int i = 0; i < 6; ++i) {
    if ((record[0] >> i & 1) && !read(field[i])) return {};
  }
  for (int j = 0; j < 2; ++j) {
    if ((record[0] >> (6 + j) & 1) && !read(scale[j])) return {};
  }
  for (int i = 0; i < 6; ++i) {
    if ((record[1] >> i & 1) && !read(sign[i])) return {};
  }
  auto clear_na = [&](int slot) {
    sample.na_bits[slot / 8] = static_cast<uint8_t>(sample.na_bits[slot / 8] & ~(1 << slot % 8));
  };
  auto add = [&](int slot, int amount) {
    if (test_bit(sign, slot)) amount = -amount;
    sample.values[slot] = static_cast<int16_t>(sample.values[slot] + amount);
  };
  // Deltas come in slot order. A zero delta marks the slot NA and still adds 0, so the old value
  // is kept.
  for (int slot = 0; slot < 48; ++slot) {
    if (!test_bit(field, slot)) continue;
    uint8_t delta = 0;
    if (!read(delta)) return {};
    if (delta == 0) {
      set_na(sample, slot);
    } else {
      clear_na(slot);
    }
    add(slot, delta);
  }
  for (int j = 0; j < 2; ++j) {
    for (int k = 0; k < 8; ++k) {
      // Scale byte j covers slots 24j to 24j + 7. A non-zero byte adds 256 per unit, signed by
      // that slot's sign flag, while a zero byte is read but changes nothing.
      if (!(scale[j] >> k & 1)) continue;
      uint8_t byte = 0;
      if (!read(byte)) return {};
      if (byte == 0) continue;
      clear_na(24 * j + k);
      add(24 * j + k, 256 * byte);
    }
  }
  // One byte must remain for the checksum, so a record that ends right after its data is
  // incomplete.
  if (pos >= record.size()) return {};
  // For a single engine only, sign flag 41 negates the whole high byte, and a non-zero high byte
  // makes RPM available even after a zero delta for slot 41.
  if (model != TWIN_MODEL) {
    if (test_bit(sign, 41)) sample.values[42] = static_cast<int16_t>(-sample.values[42]);
    if (sample.values[42] != 0) clear_na(41);
  }
  return {true, pos};
}

void plain_finish(SampleRecord& sample, uint32_t flags, uint16_t model) {
  // n counts set flag bits from bit 2 upward and stops at the first clear bit or at nine.
  int n = 0;
  while (n < 9 && (flags >> (2 + n) & 1)) ++n;
  for (int e = 0; e < (model == TWIN_MODEL ? 2 : 1); ++e) {
    int16_t high = -1, low = 32767;
    for (int k = 0; k < n; ++k) {
      // Cylinders 1 to 6 of engine e are slots 24e to 24e + 5. Cylinders 7 to 9 are slots 24 to 26
      // for both engines, which for engine 1 repeats its own first three slots.
      const int slot = k < 6 ? 24 * e + k : 18 + k;
      if (is_na(sample, slot)) continue;
      high = std::max(high, sample.values[slot]);
      low = std::min(low, sample.values[slot]);
    }
    sample.dif[e] = static_cast<int16_t>(high - low);
  }
  if (flags & BIT_26) {
    sample.values[41] = static_cast<int16_t>(sample.values[41] + 256 * sample.values[42]);
    sample.values[42] = 0;
  }
}

// Random records with random flag bytes, applied to random samples by both ways.
TEST(ApplyRecord, MatchesThePlainRulesOnRandomRecords) {
  // The fixed seed makes any failing round reproducible from the round number in the message.
  std::mt19937 random(20240601);
  // Returns zero with chance_of_zero percent probability, so absent maps and NA marks are common.
  auto byte = [&](int chance_of_zero) {
    return random() % 100 < static_cast<unsigned>(chance_of_zero) ? uint8_t{0}
                                                                  : static_cast<uint8_t>(random());
  };
  int complete = 0;
  for (int round = 0; round < 20000; ++round) {
    const uint16_t model = round % 3 == 0 ? TWIN_MODEL : SINGLE;
    // Records are 3 to 92 bytes long, so both flag bytes and byte 2 always exist.
    std::vector<uint8_t> record(3 + random() % 90);
    for (uint8_t& b : record) b = byte(30);
    SampleRecord sample;
    for (int16_t& v : sample.values) v = static_cast<int16_t>(random());
    for (uint8_t& b : sample.na_bits) b = byte(50);
    // Every fourth round zeroes slot 42, so the rule that keeps RPM NA is reached even when no
    // delta touches slot 42.
    if (round % 4 == 0) sample.values[42] = 0;
    SampleRecord expected = sample;
    const PlainRecord plain = plain_apply(expected, record, model);

    RecordLayout layout;
    const bool complete_layout = read_record_layout(record, &layout);
    ASSERT_EQ(complete_layout, plain.complete) << "round " << round;
    // An incomplete record may have left expected partly changed, so it is not compared further.
    if (!plain.complete) continue;
    ++complete;
    ASSERT_EQ(layout.checksum_offset, plain.checksum_offset) << "round " << round;
    apply_record(sample, record, layout, model);
    const uint32_t flags = static_cast<uint32_t>(random());
    plain_finish(expected, flags, model);
    finish_sample(sample, flags, model);
    ASSERT_EQ(sample.values, expected.values) << "round " << round;
    ASSERT_EQ(sample.na_bits, expected.na_bits) << "round " << round;
    ASSERT_EQ(sample.dif, expected.dif) << "round " << round;
  }
  EXPECT_GT(complete, 2000);  // the random records must reach the decoding often enough
}

}  // namespace
}  // namespace datmend
