// Mixture sweeps of one engine, found as the rows pass: a stretch of at least 30 seconds in
// which the engine's fuel flow moves steadily one way (leaning: down; enriching: up) by at
// least 1.0 GPH while RPM stays within 100 of its value at the start and MAP within 1.0 inHg
// (each where the file has the column), and in which every EGT cylinder of the engine rises
// to a peak and falls away from it by at least 10 F on both sides. For each such sweep: the
// row and fuel flow of each cylinder's peak, the order of the peaks and their spread, the
// largest minus the smallest fuel flow at a peak.
//
// How a stretch is followed. It begins at the last row before the fuel flow leaves its
// level and goes on while the flow keeps its way: a row may fall back by at most 0.1 GPH
// from the furthest flow reached (the instrument's jitter), but a stretch in which the flow
// reaches no new extreme for a minute ends, and so does one that would last longer than ten
// minutes, one whose RPM or MAP leaves its band and one that meets a row without a fuel flow
// (or without the RPM or MAP that the file has). A stretch ends at the row of its furthest
// flow; one that turns back becomes the start of one in the other way, from the last row at
// its turning point. The stretch reads its rows from the kept rows (recent_rows.h), which
// hold ten minutes of rows at least; a row costs a few comparisons until its stretch ends,
// and only a stretch whose flow moved by 1.0 GPH or more is looked at row by row.
//
// The peaks. Each cylinder's EGT is smoothed over a few rows (about 6 seconds either side)
// against the probes' noise; its peak is the middle of the first run of rows where the
// smoothed EGT is highest, and the smoothed EGT there must exceed its lowest before and its
// lowest after by at least 10 F. A cylinder whose EGT is "NA" throughout the stretch has no probe
// to show a peak and is left out; a stretch in which any other cylinder does not peak is no sweep.
// Temperatures are F, fuel flow, RPM and MAP as the slots hold them (tenths for FF and MAP).
#ifndef DATMEND_SUMMARY_MIXTURE_SWEEPS_H_
#define DATMEND_SUMMARY_MIXTURE_SWEEPS_H_

#include <array>
#include <cstdint>
#include <vector>

#include "summary/findings_plan.h"
#include "summary/recent_rows.h"

namespace datmend {

inline constexpr int32_t SWEEP_MIN_SECONDS = 30;
inline constexpr int32_t SWEEP_MIN_FLOW_CHANGE = 10;  // tenths of GPH
inline constexpr int32_t SWEEP_RPM_BAND = 100;
inline constexpr int32_t SWEEP_MAP_BAND = 10;  // tenths of inHg
inline constexpr int32_t SWEEP_PEAK_FALL = 10;
inline constexpr int32_t SWEEP_FLOW_JITTER = 1;  // tenths of GPH against the sweep's way
inline constexpr int32_t SWEEP_STALL_SECONDS = 60;
inline constexpr int32_t SWEEP_MAX_SECONDS = 600;
inline constexpr int32_t SWEEP_SMOOTHING_SECONDS = 6;  // either side of a row
inline constexpr int32_t SWEEP_MAX_SMOOTHING_ROWS = 3;

enum class SweepDirection : uint8_t { kLeaning, kEnriching };

struct CylinderPeak {
  uint8_t column = NO_COLUMN;  // the cylinder's EGT column
  int16_t fuel_flow = 0;       // tenths of GPH, in the peak's row
  int16_t egt = 0;             // the smoothed EGT there, rounded to whole degrees
  uint32_t row = 0;
};

struct MixtureSweep {
  SweepDirection direction = SweepDirection::kLeaning;
  uint32_t first_row = 0;
  uint32_t last_row = 0;
  int32_t spread = 0;  // tenths of GPH
  uint8_t peak_count = 0;
  std::array<CylinderPeak, MAX_CYLINDERS> peaks{};  // in the order the cylinders peak
};

// What a stretch follows of a kept row.
struct SweepReading {
  uint32_t row = 0;
  int16_t fuel_flow = 0;
  int16_t rpm = 0;  // 0 without an RPM column, as MAP: always within the band
  int16_t map = 0;
  bool usable = false;  // fuel flow, and the RPM and MAP of the plan, available
};

struct SweepTracker {
  // Set by begin_sweeps.
  uint16_t interval = 0;
  uint32_t max_rows = 0;    // of a stretch, first to last
  uint32_t stall_rows = 0;  // without a new extreme
  int32_t smoothing_rows = 0;
  uint8_t fuel_flow_slot = NO_SLOT;
  uint8_t rpm_slot = NO_SLOT;
  uint8_t map_slot = NO_SLOT;
  uint8_t cylinders = 0;
  std::array<uint8_t, MAX_CYLINDERS> egt_slots{};
  std::array<uint8_t, MAX_CYLINDERS> egt_columns{};
  uint64_t needed_slots = 0;  // fuel flow, RPM and MAP

  // The stretch in progress, over the kept rows (recent_rows.h) from `start`, whose values
  // hold in start_row (the last row before the flow left them), to the last row kept.
  // Progress is the fuel flow's change from the start, counted positive in the stretch's
  // way.
  bool active = false;
  bool replaying = false;
  uint32_t start = 0;
  uint32_t start_row = 0;
  SweepReading start_reading;
  int32_t way = 0;  // -1 leaning, +1 enriching
  int32_t best_progress = 0;
  uint32_t best = 0;  // the first kept row that reached best_progress
  uint32_t best_row = 0;
  SweepReading last;  // of the previous kept row
  // Scratch of the peak search, one entry per row of a stretch.
  std::vector<int64_t> smoothed;
  std::vector<int32_t> sums;
  std::vector<int32_t> counts;

  std::vector<MixtureSweep> found;  // complete sweeps not yet taken by the caller
};

// The kept rows a tracker needs: a stretch spans at most max_rows + 1 rows, so as many kept
// rows, and the one that ends it.
inline uint32_t sweep_rows_needed(uint16_t interval) {
  return static_cast<uint32_t>(SWEEP_MAX_SECONDS / interval) + 3;
}

// Prepares the tracker of `engine` (0 or 1) for a flight whose rows are `interval` seconds
// apart. Does nothing useful when the engine has no fuel flow column or no EGT column (no
// sweep can be found).
void begin_sweeps(SweepTracker& tracker, const FindingsPlan& plan, int engine, uint16_t interval);

// Whether the tracker can find anything: the engine has a fuel flow and EGT columns.
inline bool tracks_sweeps(const SweepTracker& tracker) {
  return tracker.fuel_flow_slot != NO_SLOT && tracker.cylinders > 0;
}

// Takes the row last kept in `recent` (a row that is not a repeat of the previous one;
// repeat rows need nothing). Complete sweeps are appended to tracker.found.
void take_sweep_row(SweepTracker& tracker, const RecentRows& recent);

// What a stretch follows of a row's values.
inline SweepReading sweep_reading(const SweepTracker& tracker, const int16_t* values, uint64_t na,
                                  uint32_t row) {
  SweepReading reading;
  reading.row = row;
  reading.usable = (na & tracker.needed_slots) == 0;
  reading.fuel_flow = values[tracker.fuel_flow_slot];
  if (tracker.rpm_slot != NO_SLOT) reading.rpm = values[tracker.rpm_slot];
  if (tracker.map_slot != NO_SLOT) reading.map = values[tracker.map_slot];
  return reading;
}

// Field by field: a whole copy of a reading just built reads it back from the stack in wide
// loads that wait for its narrower stores (a store-forwarding stall), on nearly every row.
inline void keep_reading(SweepReading& kept, const SweepReading& now) {
  kept.row = now.row;
  kept.fuel_flow = now.fuel_flow;
  kept.rpm = now.rpm;
  kept.map = now.map;
  kept.usable = now.usable;
}

inline bool sweep_in_band(const SweepReading& start, const SweepReading& reading) {
  const int rpm = reading.rpm - start.rpm;
  const int map = reading.map - start.map;
  return rpm >= -SWEEP_RPM_BAND && rpm <= SWEEP_RPM_BAND && map >= -SWEEP_MAP_BAND &&
         map <= SWEEP_MAP_BAND;
}

// The rows that change nothing but the tracker's last reading and, in a stretch, its
// furthest row: most rows. Takes `now`, the reading of the row last kept (kept row k), and
// returns true; false when the row needs take_sweep_row.
inline bool take_sweep_row_quickly(SweepTracker& tracker, const SweepReading& now, uint32_t k) {
  if (!tracker.active) {
    const SweepReading& last = tracker.last;
    if (now.usable && last.usable && now.fuel_flow != last.fuel_flow && sweep_in_band(last, now)) {
      return false;  // a stretch begins
    }
    keep_reading(tracker.last, now);
    return true;
  }
  if (!now.usable || !sweep_in_band(tracker.start_reading, now) ||
      now.row - tracker.start_row > tracker.max_rows ||
      now.row - tracker.best_row > tracker.stall_rows) {
    return false;  // the stretch ends
  }
  const int32_t progress = tracker.way * (now.fuel_flow - tracker.start_reading.fuel_flow);
  if (progress < tracker.best_progress - SWEEP_FLOW_JITTER) return false;  // it turns back
  if (progress > tracker.best_progress) {
    tracker.best_progress = progress;
    tracker.best = k;
    tracker.best_row = now.row;
  }
  keep_reading(tracker.last, now);
  return true;
}

// After the flight's last row: a stretch in progress ends there.
void finish_sweeps(SweepTracker& tracker, const RecentRows& recent);

}  // namespace datmend

#endif  // DATMEND_SUMMARY_MIXTURE_SWEEPS_H_
