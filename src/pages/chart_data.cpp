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

// The DIF of a row without any available cylinder.
constexpr int16_t NO_CYLINDER_DIF = -32768;

// A row's sources as the CSV reads them, with a DIF without any cylinder (printed as
// -32768 in the CSV) marked NA: the page draws and shows it as a missing value.
void read_chart_sources(const SampleRecord& sample, RowSources* row) {
  read_row_sources(sample, row);
  for (uint8_t engine = 0; engine < 2; ++engine) {
    if (sample.dif[engine] == NO_CYLINDER_DIF) {
      row->not_available |= uint64_t{1} << (DIF_SOURCE + engine);
    }
  }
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

// Room for at least twice the runs held so far: the columns move to a larger buffer a
// few times per flight at most.
void grow_columns(ChartData& chart) {
  const size_t count = chart.plan.count;
  const size_t capacity =
      std::min<size_t>(std::max<size_t>(4096, 2 * chart.capacity), MAX_EXACT_ROWS);
  std::vector<int16_t> grown(capacity * count);
  for (size_t f = 0; f < count; ++f) {
    std::copy_n(chart.values.data() + f * chart.capacity, chart.runs, grown.data() + f * capacity);
  }
  chart.values.swap(grown);
  chart.capacity = capacity;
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
  uint64_t r = 0;
  int16_t fields[MAX_ROW_FIELDS];
  for (size_t u = 0; u < chart.runs; ++u) {
    for (size_t f = 0; f < count; ++f) fields[f] = chart.values[f * chart.capacity + u];
    for (uint8_t i = 0; i < chart.run_rows[u]; ++i, ++r) {
      const bool marked = next_mark < chart.marks.size() && chart.marks[next_mark] == r;
      if (marked) ++next_mark;
      add_thinned_row(chart, r, fields, chart.not_available[u], marked);
    }
  }
  std::vector<int16_t>().swap(chart.values);
  chart.capacity = 0;
  chart.runs = 0;
  std::vector<uint8_t>().swap(chart.run_rows);
  std::vector<uint64_t>().swap(chart.not_available);
  std::vector<uint32_t>().swap(chart.marks);
}

// The longest value field: ",-3276.8" and the table's eight-byte copies.
constexpr size_t VALUE_ROOM = 8;
// ",%lld" of a time or an index.
constexpr size_t NUMBER_ROOM = 24;

inline char* put_point(char* out, int16_t value, bool na, bool tenths) {
  if (na) {
    // Eight bytes, as a table field: a copy of it reads eight.
    std::memcpy(out, ",null\0\0", 8);
    return out + 5;
  }
  return put_value(out, value, tenths);
}

// Appends "[" + the points of `items` items + "]". put_item(p, i) writes item i's points,
// each with a leading comma, in at most `item_room` bytes (and eight more it may write
// over), and returns their end. The points are made in a buffer and appended batch by
// batch, so the string never grows by bytes that are then written over.
template <typename PutItem>
void append_array(std::string& out, size_t items, size_t item_room, PutItem put_item) {
  constexpr size_t BATCH_ROOM = 16384;
  char buffer[BATCH_ROOM + VALUE_ROOM];
  const char* const full = buffer + BATCH_ROOM - item_room;
  bool first = true;
  const auto flush = [&](const char* end) {
    if (end == buffer) return;
    if (first) buffer[0] = '[';  // over the first point's comma
    out.append(buffer, static_cast<size_t>(end - buffer));
    first = false;
  };
  char* p = buffer;
  for (size_t i = 0; i < items; ++i) {
    if (p > full) {
      flush(p);
      p = buffer;
    }
    p = put_item(p, i);
  }
  flush(p);
  if (first) out += '[';
  out += ']';
}

// Puts the field just put at `field` (up to `end`) `times` more times, eight bytes a copy.
// Most runs are of one to five rows: four copies are stored whatever the count, so that
// an unforeseeable count costs no mispredicted branch; the room of a run allows for them.
inline char* repeat_field(char* field, char* end, uint8_t times) {
  uint64_t text;
  std::memcpy(&text, field, sizeof text);
  const size_t length = static_cast<size_t>(end - field);
  for (size_t i = 0; i < 4; ++i) std::memcpy(end + i * length, &text, sizeof text);
  for (size_t i = 4; i < times; ++i) std::memcpy(end + i * length, &text, sizeof text);
  return end + times * length;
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

void append_times(std::string& out, const ChartData& chart, int64_t first, uint16_t interval) {
  append_json_key(out, "time");
  const auto put_row = [&](char* p, uint64_t row) {
    *p++ = ',';
    return std::to_chars(p, p + NUMBER_ROOM - 1, first + static_cast<int64_t>(row) * interval).ptr;
  };
  if (!chart.thinned) {
    append_array(out, chart.rows, NUMBER_ROOM, put_row);
    return;
  }
  append_array(out, chart.steps, 3 * NUMBER_ROOM, [&](char* p, size_t s) {
    uint64_t offsets[3];
    const uint32_t points = step_points(chart, static_cast<uint32_t>(s), offsets);
    for (uint32_t i = 0; i < points; ++i) p = put_row(p, s * chart.step_rows + offsets[i]);
    return p;
  });
}

// A column that no row has as "NA" (most) needs no test per value. The points are put
// through copies of the column's facts: the text's stores could otherwise change them for
// all the compiler knows.
void append_exact_column(std::string& out, const ChartData& chart, size_t f) {
  const RowField field = chart.plan.fields[f];
  const int16_t* const column = chart.values.data() + f * chart.capacity;
  const uint8_t* const run_rows = chart.run_rows.data();
  const bool tenths = field.tenths;
  constexpr size_t RUN_ROOM = size_t{MAX_RUN_ROWS} * VALUE_ROOM;
  if (!is_na(chart.not_available_seen, field)) {
    append_array(out, chart.runs, RUN_ROOM, [column, run_rows, tenths](char* p, size_t u) {
      return repeat_field(p, put_value(p, column[u], tenths),
                          static_cast<uint8_t>(run_rows[u] - 1));
    });
    return;
  }
  const uint64_t* const not_available = chart.not_available.data();
  const uint64_t bit = uint64_t{1} << field.source;
  append_array(out, chart.runs, RUN_ROOM,
               [column, run_rows, tenths, not_available, bit](char* p, size_t u) {
                 char* end = put_point(p, column[u], (not_available[u] & bit) != 0, tenths);
                 return repeat_field(p, end, static_cast<uint8_t>(run_rows[u] - 1));
               });
}

void append_thinned_column(std::string& out, const ChartData& chart, size_t f) {
  const RowField field = chart.plan.fields[f];
  append_array(out, chart.steps, 3 * VALUE_ROOM, [&](char* p, size_t s) {
    const StepExtent& e = chart.extents[s * chart.plan.count + f];
    uint64_t offsets[3];
    const uint32_t points = step_points(chart, static_cast<uint32_t>(s), offsets);
    p = put_point(p, e.first, (e.flags & STEP_FIRST_NA) != 0, field.tenths);
    if (points == 2) {
      p = put_point(p, chart.last_values[f], is_na(chart.last_not_available, field), field.tenths);
    } else if (points == 3) {
      const bool low_first = (e.flags & STEP_LOW_FIRST) != 0;
      const bool none = (e.flags & STEP_HAS_VALUE) == 0;
      p = put_point(p, low_first ? e.low : e.high, none, field.tenths);
      p = put_point(p, low_first ? e.high : e.low, none, field.tenths);
    }
    return p;
  });
}

void append_marks(std::string& out, const ChartData& chart) {
  append_json_key(out, "marks");
  const auto put_index = [](char* p, uint64_t index) {
    *p++ = ',';
    return std::to_chars(p, p + NUMBER_ROOM - 1, index).ptr;
  };
  if (!chart.thinned) {
    append_array(out, chart.marks.size(), NUMBER_ROOM,
                 [&](char* p, size_t i) { return put_index(p, chart.marks[i]); });
    return;
  }
  append_array(out, chart.steps, NUMBER_ROOM, [&](char* p, size_t s) {
    return chart.step_marked[s] ? put_index(p, uint64_t{3} * s) : p;
  });
}

}  // namespace

void begin_chart(ChartData& chart, const RowPlan& plan) {
  chart.plan = plan;
  chart.rows = 0;
  // The buffer of the previous flight, cut into this plan's columns.
  chart.capacity = plan.count == 0 ? 0 : chart.values.size() / plan.count;
  chart.runs = 0;
  chart.run_rows.clear();
  chart.not_available.clear();
  chart.not_available_seen = 0;
  chart.marks.clear();
  chart.thinned = false;
  chart.steps = 0;
  chart.step_rows = 0;
}

void add_chart_row(ChartData& chart, const SampleRecord& sample, bool repeats_previous) {
  const bool marked = sample.values[MARK_SLOT] != 0;
  if (!chart.thinned && chart.rows == MAX_EXACT_ROWS) start_thinning(chart);
  if (!chart.thinned && repeats_previous && chart.runs != 0 &&
      chart.run_rows[chart.runs - 1] < MAX_RUN_ROWS) {
    ++chart.run_rows[chart.runs - 1];
    if (marked) chart.marks.push_back(static_cast<uint32_t>(chart.rows));
    ++chart.rows;
    return;
  }
  RowSources row;
  read_chart_sources(sample, &row);
  const size_t count = chart.plan.count;
  if (chart.thinned) {
    int16_t fields[MAX_ROW_FIELDS];
    for (size_t f = 0; f < count; ++f) fields[f] = row.values[chart.plan.fields[f].source];
    add_thinned_row(chart, chart.rows, fields, row.not_available, marked);
  } else {
    if (chart.runs == chart.capacity) grow_columns(chart);
    // By index: a plan without fields has no storage to point into.
    for (size_t f = 0, at = chart.runs; f < count; ++f, at += chart.capacity) {
      chart.values[at] = row.values[chart.plan.fields[f].source];
    }
    ++chart.runs;
    chart.run_rows.push_back(1);
    chart.not_available.push_back(row.not_available);
    chart.not_available_seen |= row.not_available;
    if (marked) chart.marks.push_back(static_cast<uint32_t>(chart.rows));
  }
  ++chart.rows;
}

void append_chart_json(std::string& out, const ChartData& chart, int64_t first_row_seconds,
                       uint16_t interval, TextDrain drain) {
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
    if (drain.drain != nullptr) drain.drain(drain.context, out);
  }
  out += "],";
  append_marks(out, chart);
  if (chart.thinned) out += ",\"thinned\":true";
}

}  // namespace datmend
