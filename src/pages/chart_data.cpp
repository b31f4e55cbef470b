#include "pages/chart_data.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>

#include "columns/column_table.h"
#include "columns/value_field.h"
#include "flight/flight_format.h"
#include "pages/json_text.h"

namespace datmend {
namespace {

// The values of a row's sources (the slots, the dif values, the absent source) and its NA
// marks by source, as the CSV's row formatting reads them.
struct RowSources {
  int16_t values[ABSENT_SOURCE + 1];
  uint64_t not_available = 0;
};

void read_sources(const SampleRecord& sample, RowSources& row) {
  std::memcpy(row.values, sample.values.data(), sizeof sample.values);
  row.values[DIF_SOURCE] = sample.dif[0];
  row.values[DIF_SOURCE + 1] = sample.dif[1];
  row.values[ABSENT_SOURCE] = 0;
  uint64_t marks = 0;
  for (size_t i = 0; i < sample.na_bits.size(); ++i) {
    marks |= uint64_t{sample.na_bits[i]} << (8 * i);
  }
  row.not_available = marks | (uint64_t{1} << ABSENT_SOURCE);
}

bool is_na(uint64_t not_available, const RowField& field) {
  return ((not_available >> field.source) & 1) != 0;
}

// Adds a row's fields to step `step`, which starts with it when it is new.
void add_to_step(ChartData& chart, uint32_t step, const int16_t* fields, uint64_t not_available,
                 bool marked) {
  const size_t count = chart.plan.count;
  StepExtent* extents = chart.extents.data() + size_t{step} * count;
  if (step == chart.steps) {
    ++chart.steps;
    chart.step_marked[step] = marked;
    for (size_t f = 0; f < count; ++f) {
      const bool na = is_na(not_available, chart.plan.fields[f]);
      extents[f] = {fields[f], fields[f], fields[f],
                    static_cast<uint8_t>(na ? STEP_FIRST_NA : STEP_HAS_VALUE | STEP_LOW_FIRST)};
    }
    return;
  }
  chart.step_marked[step] |= marked;
  for (size_t f = 0; f < count; ++f) {
    if (is_na(not_available, chart.plan.fields[f])) continue;
    StepExtent& e = extents[f];
    const int16_t v = fields[f];
    if ((e.flags & STEP_HAS_VALUE) == 0) {
      e.low = e.high = v;
      e.flags |= STEP_HAS_VALUE | STEP_LOW_FIRST;
    } else if (v < e.low) {  // strictly: the first occurrence stays
      e.low = v;
      e.flags &= static_cast<uint8_t>(~STEP_LOW_FIRST);
    } else if (v > e.high) {
      e.high = v;
      e.flags |= STEP_LOW_FIRST;
    }
  }
}

// `b` follows `a`; the merged step is left in `a`.
void merge_extent(StepExtent& a, const StepExtent& b) {
  if ((b.flags & STEP_HAS_VALUE) == 0) return;
  if ((a.flags & STEP_HAS_VALUE) == 0) {
    a.low = b.low;
    a.high = b.high;
    a.flags = static_cast<uint8_t>((a.flags & STEP_FIRST_NA) | STEP_HAS_VALUE |
                                   (b.flags & STEP_LOW_FIRST));
    return;
  }
  // Where each extreme first occurs: a when the values tie.
  const bool low_in_a = a.low <= b.low;
  const bool high_in_a = a.high >= b.high;
  bool low_first = (a.flags & STEP_LOW_FIRST) != 0;
  if (low_in_a != high_in_a) {
    low_first = low_in_a;
  } else if (!low_in_a) {
    low_first = (b.flags & STEP_LOW_FIRST) != 0;
  }
  a.low = std::min(a.low, b.low);
  a.high = std::max(a.high, b.high);
  a.flags = static_cast<uint8_t>((a.flags & STEP_FIRST_NA) | STEP_HAS_VALUE |
                                 (low_first ? STEP_LOW_FIRST : 0));
}

// Halves the steps in use: each pair of neighbours becomes one step twice as long.
void merge_steps(ChartData& chart) {
  const size_t count = chart.plan.count;
  for (uint32_t s = 0; s < chart.steps / 2; ++s) {
    StepExtent* merged = chart.extents.data() + size_t{s} * count;
    const StepExtent* left = chart.extents.data() + size_t{2 * s} * count;
    const StepExtent* right = left + count;
    for (size_t f = 0; f < count; ++f) {
      StepExtent e = left[f];
      merge_extent(e, right[f]);
      merged[f] = e;
    }
    chart.step_marked[s] = chart.step_marked[2 * s] | chart.step_marked[2 * s + 1];
  }
  chart.steps /= 2;
  chart.step_rows *= 2;
}

void add_thinned_row(ChartData& chart, uint64_t row, const int16_t* fields, uint64_t not_available,
                     bool marked) {
  if (row / chart.step_rows == MAX_STEPS) merge_steps(chart);
  add_to_step(chart, static_cast<uint32_t>(row / chart.step_rows), fields, not_available, marked);
  std::copy(fields, fields + chart.plan.count, chart.last_values.begin());
  chart.last_not_available = not_available;
}

// The rows kept so far become steps of four rows; the exact rows are given back.
void start_thinning(ChartData& chart) {
  const size_t count = chart.plan.count;
  chart.thinned = true;
  chart.step_rows = 4;
  chart.steps = 0;
  chart.extents.assign(size_t{MAX_STEPS} * count, StepExtent{});
  chart.step_marked.assign(MAX_STEPS, 0);
  size_t next_mark = 0;
  for (uint64_t r = 0; r < chart.rows; ++r) {
    const bool marked = next_mark < chart.marks.size() && chart.marks[next_mark] == r;
    if (marked) ++next_mark;
    add_thinned_row(chart, r, chart.values.data() + r * count, chart.not_available[r], marked);
  }
  std::vector<int16_t>().swap(chart.values);
  std::vector<uint64_t>().swap(chart.not_available);
  std::vector<uint32_t>().swap(chart.marks);
}

// Room for `count` more bytes at the end of `out`; finish_room cuts it back to `end`.
char* make_room(std::string& out, size_t count) {
  const size_t used = out.size();
  out.resize(used + count);
  return out.data() + used;
}

void finish_room(std::string& out, const char* end) {
  out.resize(static_cast<size_t>(end - out.data()));
}

// The longest value field: ",-3276.8" and the table's eight-byte copies.
constexpr size_t VALUE_ROOM = 8;
// ",%lld" of a time or an index.
constexpr size_t NUMBER_ROOM = 24;

inline char* put_point(char* out, int16_t value, bool na, bool tenths) {
  if (na) {
    std::memcpy(out, ",null", 5);
    return out + 5;
  }
  return put_value(out, value, tenths);
}

// Appends "[" + the points + "]" from fields written with a leading comma each, each in at
// most `room` bytes.
template <typename PutPoints>
void append_array(std::string& out, size_t points, size_t room, PutPoints put_points) {
  char* start = make_room(out, points * room + 2);
  char* end = put_points(start);
  if (end == start) *end++ = '[';
  *start = '[';
  *end++ = ']';
  finish_room(out, end);
}

// The number of points of step s, and the row (from the step's first) of each.
uint32_t step_points(const ChartData& chart, uint32_t s, uint64_t offsets[3]) {
  const uint64_t rows = s + 1 < chart.steps ? chart.step_rows : chart.rows - s * chart.step_rows;
  const uint32_t points = rows >= 3 ? 3 : static_cast<uint32_t>(rows);
  offsets[0] = 0;
  offsets[1] = rows >= 3 ? rows / 3 : 1;
  offsets[2] = 2 * rows / 3;
  return points;
}

size_t point_count(const ChartData& chart) {
  if (!chart.thinned) return chart.rows;
  uint64_t offsets[3];
  return size_t{3} * (chart.steps - 1) + step_points(chart, chart.steps - 1, offsets);
}

void append_times(std::string& out, const ChartData& chart, int64_t first, uint16_t interval) {
  append_json_key(out, "time");
  append_array(out, point_count(chart), NUMBER_ROOM, [&](char* p) {
    const auto put_row = [&](uint64_t row) {
      *p++ = ',';
      p = std::to_chars(p, p + NUMBER_ROOM - 1, first + static_cast<int64_t>(row) * interval).ptr;
    };
    if (!chart.thinned) {
      for (uint64_t r = 0; r < chart.rows; ++r) put_row(r);
      return p;
    }
    for (uint32_t s = 0; s < chart.steps; ++s) {
      uint64_t offsets[3];
      const uint32_t points = step_points(chart, s, offsets);
      for (uint32_t i = 0; i < points; ++i) put_row(s * chart.step_rows + offsets[i]);
    }
    return p;
  });
}

void append_exact_column(std::string& out, const ChartData& chart, size_t f) {
  const RowField field = chart.plan.fields[f];
  const size_t count = chart.plan.count;
  append_array(out, chart.rows, VALUE_ROOM, [&](char* p) {
    const int16_t* value = chart.values.data() + f;
    for (uint64_t r = 0; r < chart.rows; ++r, value += count) {
      p = put_point(p, *value, is_na(chart.not_available[r], field), field.tenths);
    }
    return p;
  });
}

void append_thinned_column(std::string& out, const ChartData& chart, size_t f) {
  const RowField field = chart.plan.fields[f];
  append_array(out, point_count(chart), VALUE_ROOM, [&](char* p) {
    for (uint32_t s = 0; s < chart.steps; ++s) {
      const StepExtent& e = chart.extents[size_t{s} * chart.plan.count + f];
      uint64_t offsets[3];
      const uint32_t points = step_points(chart, s, offsets);
      p = put_point(p, e.first, (e.flags & STEP_FIRST_NA) != 0, field.tenths);
      if (points == 2) {
        p = put_point(p, chart.last_values[f], is_na(chart.last_not_available, field),
                      field.tenths);
      } else if (points == 3) {
        const bool low_first = (e.flags & STEP_LOW_FIRST) != 0;
        const bool none = (e.flags & STEP_HAS_VALUE) == 0;
        p = put_point(p, low_first ? e.low : e.high, none, field.tenths);
        p = put_point(p, low_first ? e.high : e.low, none, field.tenths);
      }
    }
    return p;
  });
}

void append_marks(std::string& out, const ChartData& chart) {
  append_json_key(out, "marks");
  const size_t count = chart.thinned ? chart.steps : chart.marks.size();
  append_array(out, count, NUMBER_ROOM, [&](char* p) {
    const auto put_index = [&](uint64_t index) {
      *p++ = ',';
      p = std::to_chars(p, p + NUMBER_ROOM - 1, index).ptr;
    };
    if (!chart.thinned) {
      for (const uint32_t row : chart.marks) put_index(row);
      return p;
    }
    for (uint32_t s = 0; s < chart.steps; ++s) {
      if (chart.step_marked[s]) put_index(uint64_t{3} * s);
    }
    return p;
  });
}

}  // namespace

void begin_chart(ChartData& chart, const RowPlan& plan) {
  chart.plan = plan;
  chart.rows = 0;
  chart.values.clear();
  chart.not_available.clear();
  chart.marks.clear();
  chart.thinned = false;
  chart.steps = 0;
  chart.step_rows = 0;
}

void add_chart_row(ChartData& chart, const SampleRecord& sample) {
  RowSources row;
  read_sources(sample, row);
  int16_t fields[MAX_ROW_FIELDS];
  const size_t count = chart.plan.count;
  for (size_t f = 0; f < count; ++f) fields[f] = row.values[chart.plan.fields[f].source];
  const bool marked = sample.values[MARK_SLOT] != 0;
  if (!chart.thinned && chart.rows == MAX_EXACT_ROWS) start_thinning(chart);
  if (chart.thinned) {
    add_thinned_row(chart, chart.rows, fields, row.not_available, marked);
  } else {
    chart.values.insert(chart.values.end(), fields, fields + count);
    chart.not_available.push_back(row.not_available);
    if (marked) chart.marks.push_back(static_cast<uint32_t>(chart.rows));
  }
  ++chart.rows;
}

void append_chart_json(std::string& out, const ChartData& chart, int64_t first_row_seconds,
                       uint16_t interval) {
  append_times(out, chart, first_row_seconds, interval);
  out += ',';
  append_json_key(out, "values");
  out += '[';
  for (size_t f = 0; f < chart.plan.count; ++f) {
    if (f != 0) out += ',';
    if (chart.thinned) {
      append_thinned_column(out, chart, f);
    } else {
      append_exact_column(out, chart, f);
    }
  }
  out += "],";
  append_marks(out, chart);
  if (chart.thinned) out += ",\"thinned\":true";
}

}  // namespace datmend
