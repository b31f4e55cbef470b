#include "csv/row_format.h"

#include <cstring>
#include <type_traits>

#include "columns/column_table.h"
#include "columns/value_field.h"
#include "flight/flight_format.h"

namespace datmend {
namespace {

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
  RowSources row;
  read_row_sources(sample, &row);
  const int16_t* const sources = row.values;
  const uint64_t not_available = row.not_available;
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
