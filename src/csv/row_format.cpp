#include "csv/row_format.h"

#include <bit>
#include <cstring>
#include <type_traits>

#include "columns/column_table.h"
#include "flight/flight_format.h"

namespace datmend {
namespace {

// The fields of the values 0 to 9999: a comma and the digits without leading zeros,
// left-aligned, and the count of both; with tenths, the whole units and, unless it is 0,
// a point and the tenths digit (",0.5", ",14.2", ",999.9"). A field is written by copying
// the whole eight-byte entry and advancing by the count; the bytes past the count are
// overwritten by what follows, and each row has room for them. Engine values fall in a
// few narrow ranges, so only a few lines of each table stay in use.
struct alignas(8) Field {
  char text[7];
  uint8_t length;
};

constexpr uint32_t TABLE_SIZE = 10000;

// Both tables, the one of tenths from entry TABLE_SIZE on.
struct FieldTables {
  Field entries[2 * TABLE_SIZE];
};

constexpr void fill_field_table(Field* table, bool tenths) {
  for (uint32_t n = 0; n < TABLE_SIZE; ++n) {
    Field& entry = table[n];
    const uint32_t whole = tenths ? n / 10 : n;
    const int digits = whole >= 1000 ? 4 : whole >= 100 ? 3 : whole >= 10 ? 2 : 1;
    entry.text[0] = ',';
    uint32_t rest = whole;
    for (int i = digits; i >= 1; --i, rest /= 10) {
      entry.text[i] = static_cast<char>('0' + rest % 10);
    }
    int length = 1 + digits;
    if (tenths && n % 10 != 0) {
      entry.text[length++] = '.';
      entry.text[length++] = static_cast<char>('0' + n % 10);
    }
    entry.length = static_cast<uint8_t>(length);
  }
}

constexpr FieldTables make_field_tables() {
  FieldTables tables{};
  fill_field_table(tables.entries, false);
  fill_field_table(tables.entries + TABLE_SIZE, true);
  return tables;
}

constexpr FieldTables FIELDS = make_field_tables();

inline char* put_entry(char* out, const Field& entry) {
  std::memcpy(out, &entry, sizeof(Field));
  return out + entry.length;
}

// ",%u" for a magnitude of at most 32768.
inline char* put_unsigned_field(char* out, uint32_t n) {
  if (n < TABLE_SIZE) return put_entry(out, FIELDS.entries[n]);
  out[0] = ',';
  out[1] = static_cast<char>('0' + n / 10000);
  out[2] = static_cast<char>('0' + n / 1000 % 10);
  out[3] = static_cast<char>('0' + n / 100 % 10);
  out[4] = static_cast<char>('0' + n / 10 % 10);
  out[5] = static_cast<char>('0' + n % 10);
  return out + 6;
}

// ",-%u": the entry goes one byte further, and its comma becomes the minus sign.
inline char* put_negative_field(char* out, uint32_t magnitude) {
  char* end = put_unsigned_field(out + 1, magnitude);
  out[0] = ',';
  out[1] = '-';
  return end;
}

// Tenths: whole units, then the tenths digit unless it is 0; the sign stands before the
// magnitude, so -15 is -1.5 and -5 is -0.5.
char* put_tenths(char* out, int32_t value) {
  const uint32_t magnitude = static_cast<uint32_t>(value < 0 ? -value : value);
  out =
      value < 0 ? put_negative_field(out, magnitude / 10) : put_unsigned_field(out, magnitude / 10);
  const uint32_t tenths = magnitude % 10;
  if (tenths != 0) {
    out[0] = '.';
    out[1] = static_cast<char>('0' + tenths);
    out += 2;
  }
  return out;
}

// The values that no table holds: negative ones, and 10000 and more.
char* put_value_outside_table(char* out, int32_t value, bool tenths) {
  if (tenths) return put_tenths(out, value);
  if (value < 0) return put_negative_field(out, static_cast<uint32_t>(-value));
  return put_unsigned_field(out, static_cast<uint32_t>(value));
}

// Read as 16-bit unsigned, a negative value lies beyond the tables too: one test covers
// both.
inline char* put_value(char* out, int16_t value, bool tenths) {
  const uint16_t n = static_cast<uint16_t>(value);
  if (n >= TABLE_SIZE) [[unlikely]] {
    return put_value_outside_table(out, value, tenths);
  }
  return put_entry(out, FIELDS.entries[size_t{n} + (tenths ? TABLE_SIZE : 0)]);
}

inline char* put_not_available(char* out) {
  std::memcpy(out, ",\"NA\"", 5);
  return out + 5;
}

// The fields of the plan; with kCheckMarks, a field whose bit is set in `not_available`
// prints "NA" instead of its value.
template <bool kCheckMarks>
char* put_fields(const RowPlan& plan, const int16_t* sources, uint64_t not_available, char* out) {
  const RowField* field = plan.fields.data();
  const RowField* const end = field + plan.count;
  for (; field != end; ++field) {
    if (kCheckMarks && ((not_available >> field->source) & 1) != 0) {
      out = put_not_available(out);
    } else {
      out = put_value(out, sources[field->source], field->tenths);
    }
  }
  return out;
}

// One comparison of the whole record: it has no padding, so equal bytes are equal values.
bool same_sample(const SampleRecord& a, const SampleRecord& b) {
  static_assert(std::has_unique_object_representations_v<SampleRecord>);
  return std::memcmp(&a, &b, sizeof(SampleRecord)) == 0;
}

// "h:m:s" in quotes: each part is written as a field, and its comma then replaced.
char* put_time_of_day(char* out, const TimeOfDay& time_of_day) {
  char* minute = put_unsigned_field(out, static_cast<uint32_t>(time_of_day.hour));
  out[0] = '"';
  char* second = put_unsigned_field(minute, static_cast<uint32_t>(time_of_day.minute));
  minute[0] = ':';
  out = put_unsigned_field(second, static_cast<uint32_t>(time_of_day.second));
  second[0] = ':';
  *out++ = '"';
  return out;
}

// Everything of a row after its time: the planned fields, the mark field and CR LF.
char* put_row_fields(const RowPlan& plan, const SampleRecord& sample, char* out) {
  // Every field reads one entry of `sources` and one bit of `not_available`: the slots,
  // then the dif values (never NA), then the absent source (always NA).
  int16_t sources[ABSENT_SOURCE + 1];
  std::memcpy(sources, sample.values.data(), sizeof sample.values);
  sources[DIF_SOURCE] = sample.dif[0];
  sources[DIF_SOURCE + 1] = sample.dif[1];
  sources[ABSENT_SOURCE] = 0;
  uint64_t not_available = 0;
  static_assert(sizeof sample.na_bits < sizeof not_available);
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&not_available, sample.na_bits.data(), sizeof sample.na_bits);
  } else {
    for (size_t i = 0; i < sample.na_bits.size(); ++i) {
      not_available |= uint64_t{sample.na_bits[i]} << (8 * i);
    }
  }
  not_available |= uint64_t{1} << ABSENT_SOURCE;

  out = (not_available & plan.read_marks) == 0
            ? put_fields<false>(plan, sources, not_available, out)
            : put_fields<true>(plan, sources, not_available, out);

  if (sample.values[MARK_SLOT] != 0) {
    std::memcpy(out, ",\"S\"\r\n", 6);
    return out + 6;
  }
  std::memcpy(out, ",\r\n", 3);
  return out + 3;
}

}  // namespace

char* format_data_row(const RowPlan& plan, const TimeOfDay& time_of_day, const SampleRecord& sample,
                      char* out) {
  return put_row_fields(plan, sample, put_time_of_day(out, time_of_day));
}

char* format_data_row(const RowPlan& plan, RowMemo& memo, const TimeOfDay& time_of_day,
                      const SampleRecord& sample, char* out) {
  out = put_time_of_day(out, time_of_day);
  if (memo.length != 0 && same_sample(memo.sample, sample)) {
    std::memcpy(out, memo.fields.data(), memo.length);
    return out + memo.length;
  }
  char* const end = put_row_fields(plan, sample, out);
  memo.sample = sample;
  memo.length = static_cast<size_t>(end - out);
  std::memcpy(memo.fields.data(), out, memo.length);
  return end;
}

}  // namespace datmend
