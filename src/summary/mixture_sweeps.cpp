#include "summary/mixture_sweeps.h"

#include <algorithm>
#include <cstdlib>

namespace datmend {
namespace {

// Smoothed EGTs are averages over 1 to 7 rows, held exactly as multiples of 1 / 420.
constexpr int64_t SMOOTHING_SCALE = 420;
constexpr int64_t NO_SMOOTHED_VALUE = INT64_MIN;
static_assert(2 * SWEEP_MAX_SMOOTHING_ROWS + 1 <= 7);

int32_t progress_of(const SweepTracker& tracker, const SweepSample& sample) {
  return tracker.way * (sample.fuel_flow - tracker.stretch.front().fuel_flow);
}

bool in_band(const SweepTracker& tracker, const SweepSample& start, const SweepSample& sample) {
  if (tracker.rpm_slot != NO_SLOT && std::abs(sample.rpm - start.rpm) > SWEEP_RPM_BAND) {
    return false;
  }
  return tracker.map_slot == NO_SLOT || std::abs(sample.map - start.map) <= SWEEP_MAP_BAND;
}

int16_t round_scaled(int64_t value) {
  const int64_t half = SMOOTHING_SCALE / 2;
  return static_cast<int16_t>(value >= 0 ? (value + half) / SMOOTHING_SCALE
                                         : -((-value + half) / SMOOTHING_SCALE));
}

// The values of the stretch's rows first..last, one per row: a sample's values hold for the
// rows that repeat it, up to the next sample.
template <typename Visit>
void for_each_row(const SweepTracker& tracker, uint32_t first, uint32_t last, Visit visit) {
  for (uint32_t i = first; i <= last; ++i) {
    const SweepSample& sample = tracker.stretch[i];
    const uint32_t end = i < last ? tracker.stretch[i + 1].row : sample.row + 1;
    for (uint32_t row = sample.row; row < end; ++row) visit(row, sample);
  }
}

// The peak of `cylinder` over the stretch's samples first..last; false when it does not
// peak. Sets peak->row and peak->egt; a cylinder without any value gives false and sets
// *has_values to false.
bool find_peak(SweepTracker& tracker, uint32_t first, uint32_t last, int cylinder,
               CylinderPeak* peak, bool* has_values) {
  const uint32_t first_row = tracker.stretch[first].row;
  const uint32_t rows = tracker.stretch[last].row - first_row + 1;
  // Running sums of the values and of the rows with a value.
  tracker.sums.assign(rows + 1, 0);
  tracker.counts.assign(rows + 1, 0);
  const uint16_t bit = static_cast<uint16_t>(1u << cylinder);
  for_each_row(tracker, first, last, [&](uint32_t row, const SweepSample& sample) {
    const uint32_t k = row - first_row;
    const bool present = (sample.egt_na & bit) == 0;
    tracker.sums[k + 1] = tracker.sums[k] + (present ? sample.egt[cylinder] : 0);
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
  peak->row = first_row + (run_first + run_last) / 2;
  peak->egt = round_scaled(highest);
  return true;
}

// The fuel flow of the stretch in `row`.
int16_t fuel_flow_at(const SweepTracker& tracker, uint32_t first, uint32_t last, uint32_t row) {
  uint32_t i = first;
  while (i < last && tracker.stretch[i + 1].row <= row) ++i;
  return tracker.stretch[i].fuel_flow;
}

// Judges the stretch up to its furthest sample: from its last sample at or behind its start
// level, is it a complete sweep?
void judge_stretch(SweepTracker& tracker) {
  const uint32_t last = tracker.best_index;
  uint32_t first = last;
  while (first > 0 && progress_of(tracker, tracker.stretch[first]) > 0) --first;
  const SweepSample& start = tracker.stretch[first];
  const SweepSample& end = tracker.stretch[last];
  if (tracker.way * (end.fuel_flow - start.fuel_flow) < SWEEP_MIN_FLOW_CHANGE) return;
  if (static_cast<int64_t>(end.row - start.row) * tracker.interval < SWEEP_MIN_SECONDS) return;
  for (uint32_t i = first; i <= last; ++i) {
    if (!in_band(tracker, start, tracker.stretch[i])) return;
  }

  MixtureSweep sweep;
  sweep.direction = tracker.way < 0 ? SweepDirection::kLeaning : SweepDirection::kEnriching;
  sweep.first_row = start.row;
  sweep.last_row = end.row;
  for (int cylinder = 0; cylinder < tracker.cylinders; ++cylinder) {
    CylinderPeak peak;
    bool has_values = false;
    if (find_peak(tracker, first, last, cylinder, &peak, &has_values)) {
      peak.column = tracker.egt_columns[static_cast<size_t>(cylinder)];
      peak.fuel_flow = fuel_flow_at(tracker, first, last, peak.row);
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

void end_stretch(SweepTracker& tracker) {
  judge_stretch(tracker);
  tracker.stretch.clear();
  tracker.active = false;
}

void start_stretch(SweepTracker& tracker, const SweepSample& sample) {
  tracker.stretch.clear();
  // The start is the last row at the previous level: the one just before this row.
  SweepSample start = tracker.last;
  start.row = sample.row - 1;
  tracker.stretch.push_back(start);
  tracker.stretch.push_back(sample);
  tracker.way = sample.fuel_flow < start.fuel_flow ? -1 : 1;
  tracker.best_progress = tracker.way * (sample.fuel_flow - start.fuel_flow);
  tracker.best_index = 1;
  tracker.active = true;
}

void step(SweepTracker& tracker, const SweepSample& sample);

// The flow has turned back past the jitter: the stretch ends at its furthest sample, and the
// samples from the last one at that level on are taken again, so that a stretch the other
// way can begin at the turning point. Those samples all lie within the jitter of the turning
// point, on its one side, so taking them again cannot turn back once more.
void turn_back(SweepTracker& tracker, const SweepSample& sample) {
  uint32_t turn = static_cast<uint32_t>(tracker.stretch.size()) - 1;
  while (progress_of(tracker, tracker.stretch[turn]) != tracker.best_progress) --turn;
  tracker.replay.assign(tracker.stretch.begin() + turn, tracker.stretch.end());
  end_stretch(tracker);
  tracker.last = tracker.replay.front();
  tracker.have_last = true;
  tracker.replaying = true;
  for (size_t i = 1; i < tracker.replay.size(); ++i) step(tracker, tracker.replay[i]);
  tracker.replaying = false;
  step(tracker, sample);
}

void step(SweepTracker& tracker, const SweepSample& sample) {
  if (tracker.active) {
    const SweepSample& start = tracker.stretch.front();
    const bool ends = !sample.usable || !in_band(tracker, start, sample) ||
                      sample.row - start.row > tracker.max_rows ||
                      sample.row - tracker.stretch[tracker.best_index].row > tracker.stall_rows;
    if (!ends) {
      const int32_t progress = progress_of(tracker, sample);
      if (progress < tracker.best_progress - SWEEP_FLOW_JITTER) {
        if (!tracker.replaying) return turn_back(tracker, sample);
        end_stretch(tracker);
      } else {
        if (progress > tracker.best_progress) {
          tracker.best_progress = progress;
          tracker.best_index = static_cast<uint32_t>(tracker.stretch.size());
        }
        tracker.stretch.push_back(sample);
        tracker.last = sample;
        return;
      }
    } else {
      end_stretch(tracker);
    }
  }
  if (sample.usable && tracker.have_last && sample.fuel_flow != tracker.last.fuel_flow &&
      in_band(tracker, tracker.last, sample)) {
    start_stretch(tracker, sample);
  }
  tracker.last = sample;
  tracker.have_last = sample.usable;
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
  tracker.last = SweepSample{};
  tracker.have_last = false;
  tracker.active = false;
  tracker.replaying = false;
  // Reserved once: a stretch never holds more than max_rows + 2 samples.
  tracker.stretch.clear();
  tracker.stretch.reserve(tracker.max_rows + 2);
  tracker.replay.clear();
  tracker.replay.reserve(tracker.max_rows + 2);
  tracker.smoothed.reserve(tracker.max_rows + 2);
  tracker.sums.reserve(tracker.max_rows + 3);
  tracker.counts.reserve(tracker.max_rows + 3);
  tracker.found.clear();
}

void take_sweep_row(SweepTracker& tracker, const SampleRecord& sample, uint64_t na, uint32_t row) {
  SweepSample taken;
  taken.row = row;
  taken.usable = (na & tracker.needed_slots) == 0;
  taken.fuel_flow = sample.values[tracker.fuel_flow_slot];
  if (tracker.rpm_slot != NO_SLOT) taken.rpm = sample.values[tracker.rpm_slot];
  if (tracker.map_slot != NO_SLOT) taken.map = sample.values[tracker.map_slot];
  uint16_t egt_na = 0;
  for (uint8_t i = 0; i < tracker.cylinders; ++i) {
    const uint8_t slot = tracker.egt_slots[i];
    taken.egt[i] = sample.values[slot];
    egt_na |= static_cast<uint16_t>(((na >> slot) & 1) << i);
  }
  taken.egt_na = egt_na;
  step(tracker, taken);
}

void finish_sweeps(SweepTracker& tracker) {
  if (tracker.active) end_stretch(tracker);
}

}  // namespace datmend
