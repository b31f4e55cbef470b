#include "summary/flight_findings.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <tuple>

namespace datmend {
namespace {

typedef uint16_t UnsignedGroup __attribute__((vector_size(16)));

// The lanes of group `group` whose bits are set in `slots` (bit s for slot s).
SlotLanes lanes_of(uint64_t slots, int group) {
  return lanes_of_bits(static_cast<uint8_t>(slots >> (8 * group)));
}

// The eight slots of group `group`.
SlotLanes group_of(const int16_t* values, int group) {
  SlotLanes lanes;
  std::memcpy(&lanes, values + 8 * group, sizeof lanes);
  return lanes;
}

bool any_lane(SlotLanes mask) {
  uint64_t words[2];
  std::memcpy(words, &mask, sizeof words);
  return (words[0] | words[1]) != 0;
}

SlotLanes max_lanes(SlotLanes a, SlotLanes b) { return a > b ? a : b; }
SlotLanes min_lanes(SlotLanes a, SlotLanes b) { return a < b ? a : b; }

int16_t highest_lane(SlotLanes lanes) {
  lanes = max_lanes(lanes, __builtin_shufflevector(lanes, lanes, 4, 5, 6, 7, 0, 1, 2, 3));
  lanes = max_lanes(lanes, __builtin_shufflevector(lanes, lanes, 2, 3, 0, 1, 6, 7, 4, 5));
  lanes = max_lanes(lanes, __builtin_shufflevector(lanes, lanes, 1, 0, 3, 2, 5, 4, 7, 6));
  return lanes[0];
}

int16_t lowest_lane(SlotLanes lanes) {
  lanes = min_lanes(lanes, __builtin_shufflevector(lanes, lanes, 4, 5, 6, 7, 0, 1, 2, 3));
  lanes = min_lanes(lanes, __builtin_shufflevector(lanes, lanes, 2, 3, 0, 1, 6, 7, 4, 5));
  lanes = min_lanes(lanes, __builtin_shufflevector(lanes, lanes, 1, 0, 3, 2, 5, 4, 7, 6));
  return lanes[0];
}

bool has_value(uint64_t na, uint8_t slot) { return ((na >> slot) & 1) == 0; }

// The jump limit of a slot no probe column watches: no change between two 16-bit values
// exceeds it.
constexpr uint16_t NOT_WATCHED = 0xFFFF;

void add_finding(FlightFindings& findings, const Finding& finding) {
  if (findings.findings.size() < MAX_FINDINGS) {
    findings.findings.push_back(finding);
  } else {
    ++findings.findings_left_out;
    if (finding.alert) ++findings.alerts_left_out;
  }
}

Finding column_finding(const FindingsPlan& plan, FindingKind kind, uint8_t column) {
  Finding finding;
  finding.kind = kind;
  finding.column = column;
  finding.engine = plan.columns[column].engine;
  return finding;
}

// Extends or opens the episode of a column in `row`, or closes it; a closed episode becomes
// a finding. `at_limit` is false for a row without the column's value.
void follow_episode(FlightFindings& findings, const FindingsPlan& plan, Episode& episode,
                    FindingKind kind, uint8_t column, bool at_limit, int32_t value, uint32_t row) {
  if (at_limit) {
    if (!episode.open) {
      episode = Episode{true, row, value, row};
    } else if (value > episode.highest) {
      episode.highest = value;
      episode.highest_row = row;
    }
  } else if (episode.open) {
    Finding finding = column_finding(plan, kind, column);
    finding.first_row = episode.first_row;
    finding.last_row = row - 1;
    // A cooling episode keeps its largest fall; the finding shows its rate.
    finding.value = kind == FindingKind::kFastCooling
                        ? cooling_rate(episode.highest, findings.window_seconds)
                        : episode.highest;
    finding.value_row = episode.highest_row;
    add_finding(findings, finding);
    episode.open = false;
  }
}

// The CHT and oil columns, in a row where a value reached its limit or an episode is open.
__attribute__((noinline)) void follow_limit_episodes(FlightFindings& findings,
                                                     const FindingsPlan& plan,
                                                     const SampleRecord& sample, uint64_t na,
                                                     uint32_t row) {
  findings.open_limit_episodes = 0;
  auto follow = [&](Episode& episode, FindingKind kind, uint8_t column, int32_t limit) {
    const uint8_t slot = plan.columns[column].slot;
    const int32_t value = sample.values[slot];
    const bool at_limit = has_value(na, slot) && value >= limit;
    follow_episode(findings, plan, episode, kind, column, at_limit, value, row);
    if (episode.open) ++findings.open_limit_episodes;
  };
  for (uint8_t i = 0; i < plan.cht_count; ++i) {
    follow(findings.cht_episodes[i], FindingKind::kChtOverLimit, plan.cht[i], plan.limits.cht);
  }
  for (uint8_t i = 0; i < plan.oil_count; ++i) {
    follow(findings.oil_episodes[i], FindingKind::kOilOverLimit, plan.oil[i], plan.limits.oil);
  }
}

void update_cooling_trigger(FlightFindings& findings) {
  findings.cooling_trigger = findings.cooling_best == INT32_MIN
                                 ? INT32_MIN
                                 : std::min(findings.cooling_best + 1, findings.cooling_min_drop);
  findings.trigger_lanes =
      SlotLanes{} +
      static_cast<int16_t>(static_cast<uint16_t>(std::clamp(findings.cooling_trigger, 1, 0xFFFF)));
}

// The windows of every CHT column from kept row `old` to kept row `last`, which end in
// `row`, when one of them may reach a new fastest fall or the limit, or an episode is open.
void follow_cooling(FlightFindings& findings, const FindingsPlan& plan, const RecentRow& old,
                    const RecentRow& last, uint32_t row) {
  findings.open_cooling_episodes = 0;
  for (uint8_t i = 0; i < plan.cht_count; ++i) {
    const uint8_t column = plan.cht[i];
    const uint8_t slot = plan.columns[column].slot;
    const bool window = has_value(old.na, slot) && has_value(last.na, slot);
    const int32_t fall = int32_t{old.values[slot]} - last.values[slot];
    // Strictly faster only: the earliest row, then the leftmost column, keeps a tie.
    if (window && (findings.cooling_best == INT32_MIN || fall > findings.cooling_best)) {
      findings.cooling_best = fall;
      findings.cooling_best_row = row;
      findings.cooling_best_column = column;
    }
    Episode& episode = findings.cooling_episodes[i];
    follow_episode(findings, plan, episode, FindingKind::kFastCooling, column,
                   window && fall >= findings.cooling_min_drop, fall, row);
    if (episode.open) ++findings.open_cooling_episodes;
  }
  update_cooling_trigger(findings);
}

// The windows that end in the rows of the last kept row, up to row end - 1. From row
// first + n on a window starts in the kept row itself, the same window as in row first + n,
// and the windows that start in the rows of one kept row are the same: each run of them is
// looked at once, in its first row.
__attribute__((noinline)) void look_at_windows(FlightFindings& findings, const FindingsPlan& plan,
                                               uint32_t end) {
  const RecentRows& recent = findings.recent;
  const uint32_t n = findings.window_rows;
  const uint32_t last_k = recent.taken - 1;
  const RecentRow& last = recent_row(recent, last_k);
  const uint32_t stop = std::min(end, last.row + n + 1);
  uint32_t row = std::max(last.row, n);
  while (row < stop) {
    uint32_t k = last_k;
    while (recent_row(recent, k).row > row - n) --k;
    const uint32_t run_end = k < last_k ? std::min(stop, recent_row(recent, k + 1).row + n) : stop;
    follow_cooling(findings, plan, recent_row(recent, k), last, row);
    row = run_end;
  }
}

// A new block begins with row `last`, the last row that the last kept row stands for; its
// lanes go into the new block, as a kept row's always go into the block of its last row.
// The block before keeps its highs when it is the one just before, else it had no row.
__attribute__((noinline)) void begin_block(FlightFindings& findings, const FindingsPlan& plan,
                                           uint32_t last) {
  const uint32_t n = findings.window_rows;
  const uint32_t block = last / n;
  const bool next = block == findings.block + 1;
  for (uint8_t i = 0; i < plan.cht_group_count; ++i) {
    findings.previous_block_high[i] = next ? findings.block_high[i] : SlotLanes{} + INT16_MIN;
    findings.block_high[i] = SlotLanes{} + INT16_MIN;
  }
  findings.block = block;
  findings.next_block_row = (block + 1) * n;
}

// The smallest fall over a window whose rate reaches the cooling limit.
int32_t min_fall_at_limit(int32_t limit, int32_t seconds) {
  // The rate rises with the fall: start just below the exact bound and step up.
  int64_t fall = static_cast<int64_t>(limit) * seconds / 600 - 2;
  while (cooling_rate(static_cast<int32_t>(fall), seconds) < limit) ++fall;
  return static_cast<int32_t>(fall);
}

// The watched probe slots and their limits, from the columns not yet listed.
void watch_probes(FlightFindings& findings, const FindingsPlan& plan) {
  findings.watched_slots = 0;
  findings.watch_limit.fill(NOT_WATCHED);
  for (uint8_t i = 0; i < plan.probe_count; ++i) {
    const uint8_t column = plan.probes[i];
    if (findings.probe_listed[column]) continue;
    const FindingsColumn& def = plan.columns[column];
    const auto limit = static_cast<uint16_t>(std::clamp(def.jump_limit, 0, 0xFFFF));
    uint16_t& slot_limit = findings.watch_limit[def.slot];
    slot_limit = std::min(slot_limit, limit);
    findings.watched_slots |= uint64_t{1} << def.slot;
  }
  findings.watched_group_count = 0;
  for (int g = 0; g < SLOT_GROUPS; ++g) {
    if (((findings.watched_slots >> (8 * g)) & 0xFF) != 0) {
      findings.watched_groups[findings.watched_group_count++] = static_cast<uint8_t>(g);
    }
  }
}

// The probe columns in a row where a watched slot turned "NA" or may have jumped: `both`
// holds the watched slots with a value in this row and the one before.
__attribute__((noinline)) void list_probe_faults(FlightFindings& findings, const FindingsPlan& plan,
                                                 const SampleRecord& sample,
                                                 const RecentRow& previous, uint64_t turned_na,
                                                 uint64_t both, uint32_t row) {
  bool listed = false;
  for (uint8_t i = 0; i < plan.probe_count; ++i) {
    const uint8_t column = plan.probes[i];
    if (findings.probe_listed[column]) continue;
    const FindingsColumn& def = plan.columns[column];
    const uint8_t slot = def.slot;
    if ((turned_na >> slot) & 1) {
      Finding finding = column_finding(plan, FindingKind::kProbeNa, column);
      finding.first_row = finding.last_row = finding.value_row = row;
      finding.value = previous.values[slot];
      findings.na_finding[column] = findings.findings.size() < MAX_FINDINGS
                                        ? static_cast<int16_t>(findings.findings.size())
                                        : int16_t{-1};
      findings.na_open_slots |= uint64_t{1} << slot;
      add_finding(findings, finding);
      findings.probe_listed[column] = listed = true;
    } else if ((both >> slot) & 1) {
      const int32_t change = int32_t{sample.values[slot]} - previous.values[slot];
      if (std::abs(change) <= def.jump_limit) continue;
      Finding finding = column_finding(plan, FindingKind::kProbeJump, column);
      finding.first_row = finding.value_row = row - 1;
      finding.last_row = row;
      finding.value = change;
      add_finding(findings, finding);
      findings.probe_listed[column] = listed = true;
    }
  }
  if (listed) watch_probes(findings, plan);
}

// The "NA" of listed probe columns whose slots in `back` have a value again: their findings
// end at `last_row`.
void end_probe_na(FlightFindings& findings, const FindingsPlan& plan, uint64_t back,
                  uint32_t last_row) {
  for (uint8_t i = 0; i < plan.probe_count; ++i) {
    const uint8_t column = plan.probes[i];
    const int16_t place = findings.na_finding[column];
    if (place < 0 || ((back >> plan.columns[column].slot) & 1) == 0) continue;
    findings.findings[static_cast<size_t>(place)].last_row = last_row;
    findings.na_finding[column] = -1;
  }
  findings.na_open_slots &= ~back;
}

void take_sweeps(FlightFindings& findings, const FindingsPlan& plan, int engine) {
  SweepTracker& tracker = findings.sweeps[static_cast<size_t>(engine)];
  for (const MixtureSweep& sweep : tracker.found) {
    ++findings.sweep_count;
    findings.gami_spread = std::max(findings.gami_spread, sweep.spread);
    Finding finding;
    finding.kind = FindingKind::kMixtureSweep;
    if (plan.engine_count == 2) {
      finding.engine = engine == 0 ? FindingEngine::kFirst : FindingEngine::kSecond;
    }
    finding.column = plan.engines[static_cast<size_t>(engine)].fuel_flow;
    finding.alert = sweep.spread > plan.limits.gami_spread;
    finding.first_row = finding.value_row = sweep.first_row;
    finding.last_row = sweep.last_row;
    finding.value = sweep.spread;
    finding.direction = sweep.direction;
    finding.peak_count = sweep.peak_count;
    finding.peaks = sweep.peaks;
    add_finding(findings, finding);
  }
  tracker.found.clear();
}

}  // namespace

int32_t cooling_rate(int32_t drop, int32_t seconds) {
  const int64_t tenths = int64_t{600} * drop;
  const int64_t half = seconds;  // of 2 x seconds
  return static_cast<int32_t>(tenths >= 0 ? (2 * tenths + half) / (2 * int64_t{seconds})
                                          : -((-2 * tenths + half) / (2 * int64_t{seconds})));
}

void begin_findings(FlightFindings& findings, const FindingsPlan& plan, uint16_t interval) {
  // The lists keep their storage from flight to flight.
  std::vector<Finding> list = std::move(findings.findings);
  std::array<SweepTracker, 2> sweeps = std::move(findings.sweeps);
  RecentRows recent = std::move(findings.recent);
  findings = FlightFindings{};
  findings.recent = std::move(recent);
  findings.findings = std::move(list);
  findings.findings.clear();
  findings.findings.reserve(MAX_FINDINGS);
  findings.sweeps = std::move(sweeps);

  findings.interval = interval;
  // n = 60 / interval rounded half up, at least 1.
  findings.window_rows = std::max<uint32_t>(1, (120u + interval) / (2u * interval));
  findings.window_seconds = static_cast<int32_t>(findings.window_rows * interval);
  findings.cooling_min_drop = min_fall_at_limit(plan.limits.cooling, findings.window_seconds);
  update_cooling_trigger(findings);
  findings.na_finding.fill(-1);
  watch_probes(findings, plan);
  uint64_t oil_slots = 0;
  for (uint8_t i = 0; i < plan.oil_count; ++i) {
    oil_slots |= uint64_t{1} << plan.columns[plan.oil[i]].slot;
  }
  uint64_t cht_group_slots = 0;
  for (uint8_t i = 0; i < plan.cht_group_count; ++i) {
    cht_group_slots |= uint64_t{0xFF} << (8 * plan.cht_groups[i]);
  }
  findings.oil_in_cht_groups = (oil_slots & ~cht_group_slots) == 0;
  auto limit_lanes = [](int32_t limit) {
    return SlotLanes{} + static_cast<int16_t>(std::clamp<int32_t>(limit, INT16_MIN, INT16_MAX));
  };
  findings.cht_limit_lanes = limit_lanes(plan.limits.cht);
  findings.oil_limit_lanes = limit_lanes(plan.limits.oil);
  for (uint8_t i = 0; i < plan.cht_group_count; ++i) {
    const int g = plan.cht_groups[i];
    findings.oil_lanes[i] = lanes_of(oil_slots, g);
    findings.cht_lanes[i] = lanes_of(plan.cht_slots, g);
    findings.cht_group_engine[i] = ((plan.engine_cht_slots[1] >> (8 * g)) & 0xFF) != 0 ? 1 : 0;
    findings.block_high[i] = findings.previous_block_high[i] = SlotLanes{} + INT16_MIN;
  }
  findings.next_block_row = findings.window_rows;
  for (int engine = 0; engine < 2; ++engine) {
    begin_sweeps(findings.sweeps[static_cast<size_t>(engine)], plan, engine, interval);
  }
  // A cooling window starts at most n rows back, which n + 1 kept rows hold at most.
  begin_recent_rows(findings.recent,
                    std::max(sweep_rows_needed(interval), findings.window_rows + 3));
}

void add_findings_record(FlightFindings& findings, const FindingsPlan& plan,
                         const SampleRecord& sample) {
  const uint32_t row = findings.rows;
  const uint64_t na = na_mask(sample);
  const int16_t* values = sample.values.data();
  const bool has_previous = findings.has_record;
  // The row before, kept; the flight's first row has none, and its lanes count as "NA".
  const RecentRow& kept = recent_row(findings.recent, findings.recent.taken - 1);
  const uint64_t previous_na = has_previous ? kept.na : ~uint64_t{0};
  if (has_previous) {
    const uint32_t span = row - findings.record_row;
    if (findings.cht_over) findings.cht_over_rows += span;
    if (findings.oil_over) findings.oil_over_rows += span;
    if (findings.windows_pending) look_at_windows(findings, plan, row);
    if (row - 1 >= findings.next_block_row) begin_block(findings, plan, row - 1);
  }

  // The CHT groups: each engine's lowest and highest CHT, CHTs at the limit; the row before
  // goes into the cooling block, then a CHT below the blocks' highest by the trigger needs
  // a look at its windows. Such a fall fits 16 bits unsigned.
  const uint8_t engines = plan.engine_count;
  const SlotLanes lowest = SlotLanes{} + INT16_MIN;
  const SlotLanes highest = SlotLanes{} + INT16_MAX;
  const SlotLanes cht_limit = findings.cht_limit_lanes;
  const SlotLanes oil_limit = findings.oil_limit_lanes;
  const UnsignedGroup trigger = (UnsignedGroup)findings.trigger_lanes;
  SlotLanes over{};
  SlotLanes oil{};
  SlotLanes falls{};
  SlotLanes low0 = highest;
  SlotLanes high0 = lowest;
  SlotLanes low1 = highest;
  SlotLanes high1 = lowest;
  for (uint8_t i = 0; i < plan.cht_group_count; ++i) {
    const int g = plan.cht_groups[i];
    const SlotLanes now = group_of(values, g);
    const SlotLanes valid = ~lanes_of(na, g);
    const SlotLanes cht = findings.cht_lanes[i] & valid;
    over |= (now >= cht_limit) & cht;
    oil |= (now >= oil_limit) & findings.oil_lanes[i] & valid;
    // The CHT slots of a group all belong to one engine.
    if (findings.cht_group_engine[i] == 0) {
      low0 = min_lanes(low0, cht ? now : highest);
      high0 = max_lanes(high0, cht ? now : lowest);
    } else {
      low1 = min_lanes(low1, cht ? now : highest);
      high1 = max_lanes(high1, cht ? now : lowest);
    }
    const SlotLanes valid_before = findings.cht_lanes[i] & ~lanes_of(previous_na, g);
    const SlotLanes block_high =
        max_lanes(findings.block_high[i], valid_before ? group_of(kept.values.data(), g) : lowest);
    findings.block_high[i] = block_high;
    const SlotLanes top = max_lanes(block_high, findings.previous_block_high[i]);
    const UnsignedGroup fall = (UnsignedGroup)top - (UnsignedGroup)now;
    falls |= (top > now) & (fall >= trigger) & cht;
  }
  int32_t spread = findings.spread_max;
  const uint64_t first_present = plan.engine_cht_slots[0] & ~na;
  if ((first_present & (first_present - 1)) != 0) {  // a spread needs two values
    spread = std::max(spread, highest_lane(high0) - int32_t{lowest_lane(low0)});
  }
  const uint64_t second_present = plan.engine_cht_slots[1] & ~na;
  if ((second_present & (second_present - 1)) != 0) {
    spread = std::max(spread, highest_lane(high1) - int32_t{lowest_lane(low1)});
  }
  findings.spread_max = spread;
  bool oil_over = any_lane(oil);
  if (!findings.oil_in_cht_groups) {
    for (uint8_t i = 0; i < plan.oil_count; ++i) {
      const uint8_t slot = plan.columns[plan.oil[i]].slot;
      oil_over = oil_over || (has_value(na, slot) && values[slot] >= plan.limits.oil);
    }
  }
  const bool cht_over = any_lane(over);
  findings.cht_over = cht_over;
  findings.oil_over = oil_over;
  if (cht_over || oil_over || findings.open_limit_episodes != 0) {
    follow_limit_episodes(findings, plan, sample, na, row);
  }

  // Probes: a watched slot that turned "NA" after having a value, or changed by more than
  // its limit since the row before. A change's magnitude fits 16 bits unsigned.
  const uint64_t back = findings.na_open_slots & ~na;
  if (back != 0) end_probe_na(findings, plan, back, row - 1);
  const uint64_t watched = findings.watched_slots;
  const uint64_t both = ~na & ~previous_na & watched;
  SlotLanes jumped{};
  const bool masked = both != watched;
  for (uint8_t i = 0; i < findings.watched_group_count; ++i) {
    const int g = findings.watched_groups[i];
    const SlotLanes now = group_of(values, g);
    const SlotLanes before = group_of(kept.values.data(), g);
    UnsignedGroup limit;
    std::memcpy(&limit, &findings.watch_limit[static_cast<size_t>(8 * g)], sizeof limit);
    const UnsignedGroup change =
        (UnsignedGroup)max_lanes(now, before) - (UnsignedGroup)min_lanes(now, before);
    const SlotLanes beyond = change > limit;
    jumped |= masked ? beyond & lanes_of(both, g) : beyond;
  }
  const uint64_t turned_na = na & findings.seen & watched;
  if (turned_na != 0 || any_lane(jumped)) {
    list_probe_faults(findings, plan, sample, kept, turned_na, both, row);
  }

  findings.windows_pending =
      findings.open_cooling_episodes != 0 || findings.cooling_trigger < 1 || any_lane(falls);
  keep_row(findings.recent, sample, na, row);
  const uint32_t k = findings.recent.taken - 1;
  for (uint8_t e = 0; e < engines; ++e) {
    SweepTracker& tracker = findings.sweeps[e];
    if (!tracks_sweeps(tracker)) continue;
    if (take_sweep_row_quickly(tracker, sweep_reading(tracker, values, na, row), k)) continue;
    take_sweep_row(tracker, findings.recent);
    if (!tracker.found.empty()) take_sweeps(findings, plan, e);
  }

  findings.seen |= ~na;
  findings.record_row = row;
  findings.has_record = true;
  findings.rows = row + 1;
}

void finish_findings(FlightFindings& findings, const FindingsPlan& plan) {
  const uint32_t rows = findings.rows;
  if (findings.has_record && findings.windows_pending) look_at_windows(findings, plan, rows);
  if (findings.has_record) {
    const uint32_t span = rows - findings.record_row;
    if (findings.cht_over) findings.cht_over_rows += span;
    if (findings.oil_over) findings.oil_over_rows += span;
  }
  // Episodes still open end with the flight's last row.
  if (findings.open_limit_episodes != 0) {
    SampleRecord none;
    none.na_bits.fill(0xFF);
    follow_limit_episodes(findings, plan, none, ~uint64_t{0}, rows);
  }
  for (uint8_t i = 0; i < plan.cht_count; ++i) {
    follow_episode(findings, plan, findings.cooling_episodes[i], FindingKind::kFastCooling,
                   plan.cht[i], false, 0, rows);
  }
  if (findings.na_open_slots != 0) {
    end_probe_na(findings, plan, findings.na_open_slots, rows - 1);
  }
  for (uint8_t e = 0; e < plan.engine_count; ++e) {
    if (!tracks_sweeps(findings.sweeps[e])) continue;
    finish_sweeps(findings.sweeps[e], findings.recent);
    take_sweeps(findings, plan, e);
  }

  HealthFigures& figures = findings.figures;
  figures = HealthFigures{};
  if (findings.spread_max != INT32_MIN) figures.cht_spread_max = findings.spread_max;
  if (plan.cht_columns_printed > 0) {
    figures.cht_over_s = int64_t{findings.cht_over_rows} * findings.interval;
  }
  if (plan.oil_columns_printed > 0) {
    figures.oil_over_s = int64_t{findings.oil_over_rows} * findings.interval;
  }
  if (findings.cooling_best != INT32_MIN) {
    figures.cht_cool_max = cooling_rate(findings.cooling_best, findings.window_seconds);
    figures.cht_cool_at = findings.cooling_best_column;
  }
  figures.sweeps = findings.sweep_count;
  if (findings.gami_spread != INT32_MIN) figures.gami_spread = findings.gami_spread;
  for (uint8_t i = 0; i < plan.probe_count; ++i) {
    const uint8_t column = plan.probes[i];
    if (!findings.probe_listed[column]) continue;
    if (!figures.probes.empty()) figures.probes += ' ';
    figures.probes += findings_column_name(plan, column);
  }

  std::stable_sort(
      findings.findings.begin(), findings.findings.end(), [](const Finding& a, const Finding& b) {
        return std::tie(a.first_row, a.column, a.kind) < std::tie(b.first_row, b.column, b.kind);
      });
}

}  // namespace datmend
