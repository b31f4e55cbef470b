#include "summary/mixture_sweeps.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

namespace datmend {
namespace {

// Smoothed EGTs are averages over 1 to 7 rows, held exactly as multiples of 1 / 420.
constexpr int64_t SMOOTHING_SCALE = 420;
constexpr int64_t NO_SMOOTHED_VALUE = INT64_MIN;
static_assert(2 * SWEEP_MAX_SMOOTHING_ROWS + 1 <= 7);

// A tracker and the kept rows it reads.
struct Sweeps {
  SweepTracker& tracker;
  const RecentRows& recent;

  const RecentRow& at(uint32_t k) const { return recent_row(recent, k); }
  int16_t fuel_flow(uint32_t k) const { return at(k).values[tracker.fuel_flow_slot]; }
  bool usable(uint32_t k) const { return (at(k).na & tracker.needed_slots) == 0; }
  int32_t progress(uint32_t k) const {
    return tracker.way * (fuel_flow(k) - fuel_flow(tracker.start));
  }
  // RPM and MAP of kept row k within their bands around those of kept row `from`.
  bool in_band(uint32_t from, uint32_t k) const {
    const RecentRow& a = at(from);
    const RecentRow& b = at(k);
    if (tracker.rpm_slot != NO_SLOT &&
        std::abs(b.values[tracker.rpm_slot] - a.values[tracker.rpm_slot]) > SWEEP_RPM_BAND) {
      return false;
    }
    return tracker.map_slot == NO_SLOT ||
           std::abs(b.values[tracker.map_slot] - a.values[tracker.map_slot]) <= SWEEP_MAP_BAND;
  }
};

int16_t round_scaled(int64_t value) {
  const int64_t half = SMOOTHING_SCALE / 2;
  return static_cast<int16_t>(value >= 0 ? (value + half) / SMOOTHING_SCALE
                                         : -((-value + half) / SMOOTHING_SCALE));
}

// The kept rows first..last of a stretch, expanded to rows from `first_row` on: a kept
// row's values hold for the rows that repeat it, up to the next kept row.
struct StretchRows {
  uint32_t first;
  uint32_t last;
  uint32_t first_row;
  uint32_t rows;  // first_row to the last kept row's row
};

template <typename Visit>
void for_each_row(const Sweeps& sweeps, const StretchRows& range, Visit visit) {
  uint32_t row = range.first_row;
  for (uint32_t k = range.first; k <= range.last; ++k) {
    const RecentRow& kept = sweeps.at(k);
    const uint32_t end = k < range.last ? sweeps.at(k + 1).row : kept.row + 1;
    for (; row < end; ++row) visit(row, kept);
  }
}

// The peak of `cylinder` over the rows of `range`; false when it does not peak. Sets
// peak->row and peak->egt; a cylinder without any value gives false and sets *has_values
// to false.
bool find_peak(const Sweeps& sweeps, const StretchRows& range, int cylinder, CylinderPeak* peak,
               bool* has_values) {
  SweepTracker& tracker = sweeps.tracker;
  const uint32_t rows = range.rows;
  const uint8_t slot = tracker.egt_slots[static_cast<size_t>(cylinder)];
  // Running sums of the values and of the rows with a value.
  tracker.sums.assign(rows + 1, 0);
  tracker.counts.assign(rows + 1, 0);
  for_each_row(sweeps, range, [&](uint32_t row, const RecentRow& kept) {
    const uint32_t k = row - range.first_row;
    const bool present = ((kept.na >> slot) & 1) == 0;
    tracker.sums[k + 1] = tracker.sums[k] + (present ? kept.values[slot] : 0);
    tracker.counts[k + 1] = tracker.counts[k] + (present ? 1 : 0);
  });
  *has_values = tracker.counts[rows] > 0;
  if (!*has_values) return false;

  tracker.smoothed.assign(rows, NO_SMOOTHED_VALUE);
  const int64_t h = tracker.smoothing_rows;
  int64_t highest = NO_SMOOTHED_VALUE;
  for (int64_t k = 0; k < rows; ++k) {
    const int64_t from = std::max<int64_t>(k - h, 0);
    const int64_t to = std::min<int64_t>(k + h + 1, rows);
    const int32_t count = tracker.counts[to] - tracker.counts[from];
    if (count == 0) continue;
    const int64_t value = (tracker.sums[to] - tracker.sums[from]) * SMOOTHING_SCALE / count;
    tracker.smoothed[k] = value;
    highest = std::max(highest, value);
  }
  // The first run of rows at the highest value; its middle is the peak.
  uint32_t run_first = 0;
  while (tracker.smoothed[run_first] != highest) ++run_first;
  uint32_t run_last = run_first;
  while (run_last + 1 < rows && tracker.smoothed[run_last + 1] == highest) ++run_last;

  const int64_t fall = SWEEP_PEAK_FALL * SMOOTHING_SCALE;
  auto falls_away = [&](uint32_t from, uint32_t to) {
    for (uint32_t k = from; k < to; ++k) {
      const int64_t value = tracker.smoothed[k];
      if (value != NO_SMOOTHED_VALUE && highest - value >= fall) return true;
    }
    return false;
  };
  if (!falls_away(0, run_first) || !falls_away(run_last + 1, rows)) return false;
  peak->row = range.first_row + (run_first + run_last) / 2;
  peak->egt = round_scaled(highest);
  return true;
}

// The fuel flow of the stretch in `row`.
int16_t fuel_flow_at(const Sweeps& sweeps, const StretchRows& range, uint32_t row) {
  uint32_t k = range.first;
  while (k < range.last && sweeps.at(k + 1).row <= row) ++k;
  return sweeps.fuel_flow(k);
}

// Judges the stretch up to its furthest kept row: from its last kept row at or behind its
// start level, is it a complete sweep?
void judge_stretch(const Sweeps& sweeps) {
  SweepTracker& tracker = sweeps.tracker;
  // Most stretches are the jitter of a steady flow: no kept row falls back further than the
  // jitter behind the start, so the change cannot reach the least.
  if (tracker.best_progress + SWEEP_FLOW_JITTER < SWEEP_MIN_FLOW_CHANGE) return;
  StretchRows range;
  range.last = tracker.best;
  range.first = range.last;
  while (range.first != tracker.start && sweeps.progress(range.first) > 0) --range.first;
  // A kept row's level lasts until the row before the next one.
  range.first_row =
      range.first == tracker.start ? tracker.start_row : sweeps.at(range.first + 1).row - 1;
  const uint32_t last_row = sweeps.at(range.last).row;
  range.rows = last_row - range.first_row + 1;
  if (tracker.way * (sweeps.fuel_flow(range.last) - sweeps.fuel_flow(range.first)) <
      SWEEP_MIN_FLOW_CHANGE) {
    return;
  }
  if (static_cast<int64_t>(range.rows - 1) * tracker.interval < SWEEP_MIN_SECONDS) return;
  for (uint32_t k = range.first; k <= range.last; ++k) {
    if (!sweeps.in_band(range.first, k)) return;
  }

  MixtureSweep sweep;
  sweep.direction = tracker.way < 0 ? SweepDirection::kLeaning : SweepDirection::kEnriching;
  sweep.first_row = range.first_row;
  sweep.last_row = last_row;
  for (int cylinder = 0; cylinder < tracker.cylinders; ++cylinder) {
    CylinderPeak peak;
    bool has_values = false;
    if (find_peak(sweeps, range, cylinder, &peak, &has_values)) {
      peak.column = tracker.egt_columns[static_cast<size_t>(cylinder)];
      peak.fuel_flow = fuel_flow_at(sweeps, range, peak.row);
      sweep.peaks[sweep.peak_count++] = peak;
    } else if (has_values) {
      return;  // a cylinder that does not peak: incomplete
    }
  }
  if (sweep.peak_count == 0) return;
  // Peak order: by row, then by column (the columns came in order).
  std::stable_sort(sweep.peaks.begin(), sweep.peaks.begin() + sweep.peak_count,
                   [](const CylinderPeak& a, const CylinderPeak& b) { return a.row < b.row; });
  int32_t lowest = sweep.peaks[0].fuel_flow;
  int32_t highest = lowest;
  for (uint8_t i = 1; i < sweep.peak_count; ++i) {
    lowest = std::min<int32_t>(lowest, sweep.peaks[i].fuel_flow);
    highest = std::max<int32_t>(highest, sweep.peaks[i].fuel_flow);
  }
  sweep.spread = highest - lowest;
  tracker.found.push_back(sweep);
}

void end_stretch(const Sweeps& sweeps) {
  judge_stretch(sweeps);
  sweeps.tracker.active = false;
}

SweepReading reading_of(const SweepTracker& tracker, const RecentRow& kept) {
  return sweep_reading(tracker, kept.values.data(), kept.na, kept.row);
}

void step(const Sweeps& sweeps, uint32_t k, const SweepReading& now);

// The flow has turned back past the jitter in kept row k: the stretch ends at its furthest
// row, and the kept rows after the last one at that level are taken again, so that a
// stretch the other way can begin at the turning point. Those rows all lie within the
// jitter of the turning point, on its one side, so taking them again cannot turn back once
// more.
void turn_back(const Sweeps& sweeps, uint32_t k) {
  SweepTracker& tracker = sweeps.tracker;
  uint32_t turn = k - 1;
  while (sweeps.progress(turn) != tracker.best_progress) --turn;
  end_stretch(sweeps);
  tracker.replaying = true;
  tracker.last = reading_of(tracker, sweeps.at(turn));
  for (uint32_t j = turn + 1; j <= k; ++j) step(sweeps, j, reading_of(tracker, sweeps.at(j)));
  tracker.replaying = false;
}

// Takes kept row k, read as `now`; the previous kept row's reading is tracker.last.
void step(const Sweeps& sweeps, uint32_t k, const SweepReading& now) {
  SweepTracker& tracker = sweeps.tracker;
  if (tracker.active) {
    const SweepReading& start = tracker.start_reading;
    const bool ends = !now.usable || !sweep_in_band(start, now) ||
                      now.row - tracker.start_row > tracker.max_rows ||
                      now.row - tracker.best_row > tracker.stall_rows;
    if (!ends) {
      const int32_t progress = tracker.way * (now.fuel_flow - start.fuel_flow);
      if (progress >= tracker.best_progress - SWEEP_FLOW_JITTER) {
        if (progress > tracker.best_progress) {
          tracker.best_progress = progress;
          tracker.best = k;
          tracker.best_row = now.row;
        }
        keep_reading(tracker.last, now);
        return;
      }
      if (!tracker.replaying) return turn_back(sweeps, k);
    }
    end_stretch(sweeps);
  }
  // A stretch begins in the last row at the previous kept row's level: the row before this.
  const SweepReading& last = tracker.last;
  if (k > 0 && now.usable && last.usable && now.fuel_flow != last.fuel_flow &&
      sweep_in_band(last, now)) {
    tracker.active = true;
    tracker.start = k - 1;
    tracker.start_row = now.row - 1;
    tracker.start_reading = last;
    tracker.way = now.fuel_flow < last.fuel_flow ? -1 : 1;
    tracker.best_progress = tracker.way * (now.fuel_flow - last.fuel_flow);
    tracker.best = k;
    tracker.best_row = now.row;
  }
  keep_reading(tracker.last, now);
}

}  // namespace

void begin_sweeps(SweepTracker& tracker, const FindingsPlan& plan, int engine, uint16_t interval) {
  tracker.interval = interval;
  tracker.max_rows = static_cast<uint32_t>(SWEEP_MAX_SECONDS / interval);
  tracker.stall_rows = std::max<uint32_t>(1, static_cast<uint32_t>(SWEEP_STALL_SECONDS / interval));
  // Half up: 6 seconds at 2-second rows is 3 rows either side.
  tracker.smoothing_rows = std::min<int32_t>(
      SWEEP_MAX_SMOOTHING_ROWS, (2 * SWEEP_SMOOTHING_SECONDS + interval) / (2 * interval));
  const EngineColumns& columns = plan.engines[static_cast<size_t>(engine)];
  auto slot_of = [&](uint8_t column) {
    return column == NO_COLUMN ? NO_SLOT : plan.columns[column].slot;
  };
  tracker.fuel_flow_slot = slot_of(columns.fuel_flow);
  tracker.rpm_slot = slot_of(plan.rpm);
  tracker.map_slot = slot_of(plan.map);
  tracker.needed_slots = 0;
  for (const uint8_t slot : {tracker.fuel_flow_slot, tracker.rpm_slot, tracker.map_slot}) {
    if (slot != NO_SLOT) tracker.needed_slots |= uint64_t{1} << slot;
  }
  tracker.cylinders = columns.egt_count;
  for (uint8_t i = 0; i < columns.egt_count; ++i) {
    tracker.egt_columns[i] = columns.egt[i];
    tracker.egt_slots[i] = plan.columns[columns.egt[i]].slot;
  }
  tracker.active = false;
  tracker.replaying = false;
  tracker.last = SweepReading{};
  tracker.smoothed.reserve(tracker.max_rows + 2);
  tracker.sums.reserve(tracker.max_rows + 3);
  tracker.counts.reserve(tracker.max_rows + 3);
  tracker.found.clear();
}

void take_sweep_row(SweepTracker& tracker, const RecentRows& recent) {
  const uint32_t k = recent.taken - 1;
  step(Sweeps{tracker, recent}, k, reading_of(tracker, recent_row(recent, k)));
}

void finish_sweeps(SweepTracker& tracker, const RecentRows& recent) {
  if (tracker.active) end_stretch(Sweeps{tracker, recent});
}

}  // namespace datmend
