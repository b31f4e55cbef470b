// The engine-health findings of one flight, computed as its rows pass, on the values exactly
// as the CSV file prints them (the slots the columns print, "NA" where the row's NA bit is
// set or the column has no slot; tenths for FF), per engine on the twin:
//
//   CHT_spread_max  the largest, over the rows and engines with two CHT values or more, of
//                   the highest minus the lowest CHT of the row
//   CHT_over_s      interval x the rows in which a CHT is at or above the CHT limit
//   OIL_over_s      the same for the oil columns and the oil limit
//   CHT_cool_max    the fastest fall of a CHT, in tenths of F per minute (rounded half away
//   CHT_cool_at     from zero), over windows of n rows, n = max(1, 60 / interval rounded
//                   half up): (CHT[r - n] - CHT[r]) x 60 / (n x interval), where both values
//                   are present; and the column where that rate first occurs (earliest
//                   row, then leftmost column). It may be 0 or negative.
//   sweeps          the complete mixture sweeps of both engines (mixture_sweeps.h)
//   gami_spread     the largest spread of fuel flow at the cylinders' peaks among them
//   probes          the temperature columns (E, C, T1, T2, OIL, CDT, IAT) that turned "NA"
//                   after having a value, or changed between two consecutive rows with
//                   values by more than the jump limit (500 F for E, T1, T2; 150 F for the
//                   others); their names in CSV order, one space apart
//
// and a list of findings for the pages (Finding), at most MAX_FINDINGS of them.
//
// Nothing is read twice and memory does not grow with the flight: the last rows that were
// not repeats (recent_rows.h: at most 512 of 128 bytes, ten minutes of a mixture sweep at
// 2-second rows), and the bounded list. A row that repeats the previous one is only counted:
// every figure takes it with the row it repeats. Most rows cost a pass over a few groups of
// eight slots: a row's cooling windows are looked at one by one only when one of its CHTs
// lies below the highest of the n rows before it by the fastest fall so far (or by the
// limit), and a sweep's rows only when its stretch ends.
#ifndef DATMEND_SUMMARY_FLIGHT_FINDINGS_H_
#define DATMEND_SUMMARY_FLIGHT_FINDINGS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "flight/flight_format.h"
#include "flight/sample_record.h"
#include "summary/findings_plan.h"
#include "summary/health_limits.h"
#include "summary/mixture_sweeps.h"
#include "summary/recent_rows.h"

namespace datmend {

inline constexpr size_t MAX_FINDINGS = 100;

enum class FindingKind : uint8_t {
  kChtOverLimit,  // consecutive rows of one CHT column at or above the CHT limit
  kOilOverLimit,  // the same for an oil column
  kFastCooling,   // consecutive windows of one CHT column at or above the cooling limit
  kMixtureSweep,
  kProbeNa,    // a probe column turned "NA" after having a value
  kProbeJump,  // a probe column changed by more than its limit between two rows
};

struct Finding {
  FindingKind kind = FindingKind::kChtOverLimit;
  FindingEngine engine = FindingEngine::kNone;
  uint8_t column = NO_COLUMN;  // the data column; for a sweep, the engine's FF column
  bool alert = true;           // crosses its limit; a sweep only when its spread does
  uint32_t first_row = 0;      // rows count from the flight's first, 0
  uint32_t last_row = 0;
  // CHT and oil: the highest temperature of the episode, first reached in value_row.
  // Cooling: the highest rate (tenths of F per minute), whose window ends in value_row.
  // Sweep: the spread (tenths of GPH). Probe NA: the last value before it. Probe jump: the
  // change (the second row's value minus the first's; first_row and last_row are the two).
  int32_t value = 0;
  uint32_t value_row = 0;
  // Sweeps only.
  SweepDirection direction = SweepDirection::kLeaning;
  uint8_t peak_count = 0;
  std::array<CylinderPeak, MAX_CYLINDERS> peaks{};  // in peak order
};

// The figures of a flight; a figure without a value is empty. Tenths as integers.
struct HealthFigures {
  std::optional<int32_t> cht_spread_max;
  std::optional<int64_t> cht_over_s;
  std::optional<int64_t> oil_over_s;
  std::optional<int32_t> cht_cool_max;  // tenths of F per minute
  uint8_t cht_cool_at = NO_COLUMN;      // set with cht_cool_max
  uint32_t sweeps = 0;
  std::optional<int32_t> gami_spread;  // tenths of GPH
  std::string probes;
};

// An episode of one column at or above a limit.
struct Episode {
  bool open = false;
  uint32_t first_row = 0;
  int32_t highest = 0;
  uint32_t highest_row = 0;
};

// The findings of the flight in progress. One per thread that reads flights; begin_findings
// starts each flight and keeps the storage of the one before.
struct FlightFindings {
  // Set by begin_findings.
  uint16_t interval = 0;
  uint32_t window_rows = 0;      // n of the cooling windows
  int32_t window_seconds = 0;    // n x interval
  int32_t cooling_min_drop = 0;  // the smallest fall over a window that reaches the limit

  uint32_t rows = 0;        // rows taken so far
  uint32_t record_row = 0;  // the last row that was not a repeat
  bool has_record = false;
  uint64_t seen = 0;  // slots that had a value in some row
  // The last rows that were not repeats, for the cooling windows and the sweeps.
  RecentRows recent;

  // CHT spread and the time at or above the limits.
  int32_t spread_max = INT32_MIN;
  bool cht_over = false;  // in the last row that was not a repeat
  bool oil_over = false;
  uint32_t cht_over_rows = 0;
  uint32_t oil_over_rows = 0;
  std::array<Episode, 2 * MAX_CYLINDERS> cht_episodes{};  // by the plan's CHT list
  std::array<Episode, 2> oil_episodes{};
  uint32_t open_limit_episodes = 0;

  // The slot groups that hold CHT slots (the plan's cht_groups): their CHT lanes and the
  // engine whose they are (C1-C6 and C7-C9 of one engine never share a group with the
  // other's); set by begin_findings.
  std::array<SlotLanes, MAX_CHT_GROUPS> cht_lanes{};
  std::array<uint8_t, MAX_CHT_GROUPS> cht_group_engine{};
  // The oil columns' lanes in those groups, where every oil slot lies when the file has CHT
  // columns; else oil is looked at slot by slot.
  std::array<SlotLanes, MAX_CHT_GROUPS> oil_lanes{};
  bool oil_in_cht_groups = false;
  SlotLanes cht_limit_lanes{};  // the limits in every lane
  SlotLanes oil_limit_lanes{};

  // Cooling. The first row of a window lies at most n rows back, in the block of n rows
  // (rows b x n to b x n + n - 1) that holds the row before, or in the one before it.
  // block_high and previous_block_high hold per CHT lane the highest value of those blocks
  // (a very low one for a lane without a value): a row whose CHTs lie less than the trigger
  // below them ends no window that needs a look, nor do the rows that repeat it.
  std::array<SlotLanes, MAX_CHT_GROUPS> block_high{};
  std::array<SlotLanes, MAX_CHT_GROUPS> previous_block_high{};
  uint32_t block = 0;
  uint32_t next_block_row = 0;       // the first row of the block after
  bool windows_pending = false;      // the windows of the last kept row's rows need a look
  int32_t cooling_best = INT32_MIN;  // the largest fall of a window so far
  uint32_t cooling_best_row = 0;
  uint8_t cooling_best_column = NO_COLUMN;
  int32_t cooling_trigger = 0;  // a fall at or above it needs a closer look
  SlotLanes trigger_lanes{};    // 1 to 65535 in every lane, as 16 bits unsigned
  std::array<Episode, 2 * MAX_CYLINDERS> cooling_episodes{};
  uint32_t open_cooling_episodes = 0;

  // Probes: per column of the plan, whether it is listed; per slot, the smallest limit of
  // the columns still watched (0xFFFF, beyond any change, for none).
  std::array<bool, MAX_ROW_FIELDS> probe_listed{};
  std::array<uint16_t, VALUE_SLOTS> watch_limit{};
  uint64_t watched_slots = 0;
  uint8_t watched_group_count = 0;  // the groups that hold watched slots
  std::array<uint8_t, SLOT_GROUPS> watched_groups{};
  // Probe NA findings whose "NA" still lasts: slot mask and the findings' places.
  uint64_t na_open_slots = 0;
  std::array<int16_t, MAX_ROW_FIELDS> na_finding{};  // index into `findings`, or -1

  std::array<SweepTracker, 2> sweeps;
  uint32_t sweep_count = 0;
  int32_t gami_spread = INT32_MIN;

  std::vector<Finding> findings;  // at most MAX_FINDINGS, in the order they ended
  uint32_t findings_left_out = 0;
  uint32_t alerts_left_out = 0;  // of them, those that cross their limits

  HealthFigures figures;  // set by finish_findings
};

// Starts a flight whose rows are `interval` seconds apart (2 to 512).
void begin_findings(FlightFindings& findings, const FindingsPlan& plan, uint16_t interval);

// A row that is not a repeat of the previous one (or the flight's first row).
void add_findings_record(FlightFindings& findings, const FindingsPlan& plan,
                         const SampleRecord& sample);

// Takes the next data row, as the reader gives it (FlightRow::repeats_previous). Rows come
// in time order, `interval` seconds apart.
inline void add_findings_row(FlightFindings& findings, const FindingsPlan& plan,
                             const SampleRecord& sample, bool repeats_previous) {
  if (repeats_previous && findings.has_record) {
    ++findings.rows;
  } else {
    add_findings_record(findings, plan, sample);
  }
}

// After the flight's last row: ends the episodes and the sweep in progress, sets
// findings.figures and orders the list by first row (then column, then kind).
void finish_findings(FlightFindings& findings, const FindingsPlan& plan);

// A rate in tenths of F per minute: a fall of `drop` degrees over `seconds`, rounded half
// away from zero.
int32_t cooling_rate(int32_t drop, int32_t seconds);

}  // namespace datmend

#endif  // DATMEND_SUMMARY_FLIGHT_FINDINGS_H_
