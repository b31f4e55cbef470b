// The text of one value field as the data rows print it: a comma, then the value in
// decimal, whole units and a tenths digit for a divisor-10 column. Shared by every output
// that shows the data rows' values, so they print the same text.
#ifndef DATMEND_COLUMNS_VALUE_FIELD_H_
#define DATMEND_COLUMNS_VALUE_FIELD_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace datmend {

// The fields of the values 0 to 9999: a comma and the digits without leading zeros,
// left-aligned, and the count of both; with tenths, the whole units and, unless it is 0,
// a point and the tenths digit (",0.5", ",14.2", ",999.9"). A field is written by copying
// the whole eight-byte entry and advancing by the count; the bytes past the count are
// overwritten by what follows, and each row has room for them. Engine values fall in a
// few narrow ranges, so only a few lines of each table stay in use. The caller's buffer has
// room for eight bytes past every field it puts.
namespace value_tables {

struct alignas(8) Field {
  char text[7];
  uint8_t length;
};

inline constexpr uint32_t TABLE_SIZE = 10000;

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

inline constexpr FieldTables FIELDS = make_field_tables();

}  // namespace value_tables

inline char* put_entry(char* out, const value_tables::Field& entry) {
  std::memcpy(out, &entry, sizeof(value_tables::Field));
  return out + entry.length;
}

// ",%u" for a magnitude of at most 99999.
inline char* put_unsigned_field(char* out, uint32_t n) {
  if (n < value_tables::TABLE_SIZE) return put_entry(out, value_tables::FIELDS.entries[n]);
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
inline char* put_tenths(char* out, int32_t value) {
  const uint32_t magnitude =
      value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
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

// A number of tenths as text, as a tenths column prints it: "14.2", "12", "-1.5"; for
// magnitudes below 1,000,000.
inline void append_tenths(std::string& out, int32_t tenths) {
  char text[16];
  const char* const end = put_tenths(text, tenths);
  out.append(text + 1, static_cast<size_t>(end - text - 1));  // without the field's comma
}

// The values that no table holds: negative ones, and 10000 and more.
inline char* put_value_outside_table(char* out, int32_t value, bool tenths) {
  if (tenths) return put_tenths(out, value);
  if (value < 0) return put_negative_field(out, static_cast<uint32_t>(-value));
  return put_unsigned_field(out, static_cast<uint32_t>(value));
}

// Read as 16-bit unsigned, a negative value lies beyond the tables too: one test covers
// both.
inline char* put_value(char* out, int16_t value, bool tenths) {
  const uint16_t n = static_cast<uint16_t>(value);
  if (n >= value_tables::TABLE_SIZE) [[unlikely]] {
    return put_value_outside_table(out, value, tenths);
  }
  return put_entry(
      out, value_tables::FIELDS.entries[size_t{n} + (tenths ? value_tables::TABLE_SIZE : 0)]);
}

}  // namespace datmend

#endif  // DATMEND_COLUMNS_VALUE_FIELD_H_
