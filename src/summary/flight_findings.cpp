#include "summary/flight_findings.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <tuple>

namespace datmend {
namespace {

// A cooling lane without a value: far below (in the ring) or far above (the current row)
// every real value, so that its window's fall lies far below any real one, which is at
// least -65535. Two of them still fit in 32 bits.
constexpr int32_t LOW_LANE = -(1 << 29);
constexpr int32_t HIGH_LANE = 1 << 29;
constexpr int32_t NO_WINDOW = -(1 << 28);  // a fall below it had a lane without a value

typedef int16_t NarrowQuad __attribute__((vector_size(8)));

// Lane j of entry b is -1 when bit j of b is set.
struct QuadMasks {
  std::array<std::array<int32_t, SLOTS_PER_QUAD>, 16> of_bits{};
};

constexpr QuadMasks make_quad_masks() {
  QuadMasks masks;
  for (int b = 0; b < 16; ++b) {
    for (int j = 0; j < SLOTS_PER_QUAD; ++j) masks.of_bits[b][j] = ((b >> j) & 1) != 0 ? -1 : 0;
  }
  return masks;
}

constexpr QuadMasks QUAD_MASKS = make_quad_masks();

// The lanes of quad `quad` whose bits are set in `bits` (bit s for slot s).
QuadLanes lane_mask(uint64_t bits, int quad) {
  QuadLanes mask;
  std::memcpy(&mask, QUAD_MASKS.of_bits[(bits >> (SLOTS_PER_QUAD * quad)) & 0xF].data(),
              sizeof mask);
  return mask;
}

QuadLanes splat(int32_t value) { return QuadLanes{} + value; }

// The four slots of quad `quad`, widened to 32 bits.
QuadLanes quad_slots(const int16_t* values, int quad) {
  NarrowQuad narrow;
  std::memcpy(&narrow, values + SLOTS_PER_QUAD * quad, sizeof narrow);
  return __builtin_convertvector(narrow, QuadLanes);
}

bool any_lane(QuadLanes mask) {
  uint64_t words[2];
  std::memcpy(words, &mask, sizeof words);
  return (words[0] | words[1]) != 0;
}

// The NA bits of every slot, bit s for slot s.
uint64_t na_mask(const SampleRecord& sample) {
  uint64_t na = 0;
  for (size_t i = 0; i < sample.na_bits.size(); ++i) {
    na |= uint64_t{sample.na_bits[i]} << (8 * i);
  }
  return na;
}

bool has_value(uint64_t na, uint8_t slot) { return ((na >> slot) & 1) == 0; }

void add_finding(FlightFindings& findings, const Finding& finding) {
  if (findings.findings.size() < MAX_FINDINGS) {
    findings.findings.push_back(finding);
  } else {
    ++findings.findings_left_out;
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

// The fall over the window of a CHT slot, from its lane in the ring's row `old`.
int32_t window_fall(const FlightFindings& findings, const FindingsPlan& plan, uint8_t slot,
                    const std::array<QuadLanes, MAX_CHT_QUADS>& old) {
  const int lane = slot % SLOTS_PER_QUAD;
  for (uint8_t q = 0; q < plan.cht_quad_count; ++q) {
    if (plan.cht_quads[q] == slot / SLOTS_PER_QUAD) return old[q][lane] - findings.current[q][lane];
  }
  return INT32_MIN;
}

void update_cooling_trigger(FlightFindings& findings) {
  findings.cooling_trigger = findings.cooling_best == INT32_MIN
                                 ? NO_WINDOW
                                 : std::min(findings.cooling_best + 1, findings.cooling_min_drop);
}

// The windows of every CHT column that ends in `row`, in a row where one of them reaches a
// new fastest fall or the limit, or an episode is open.
__attribute__((noinline)) void follow_cooling(FlightFindings& findings, const FindingsPlan& plan,
                                              const std::array<QuadLanes, MAX_CHT_QUADS>& old,
                                              uint32_t row) {
  findings.open_cooling_episodes = 0;
  for (uint8_t i = 0; i < plan.cht_count; ++i) {
    const uint8_t column = plan.cht[i];
    const int32_t fall = window_fall(findings, plan, plan.columns[column].slot, old);
    const bool window = fall > NO_WINDOW;
    // Strictly faster only: the earliest row, then the leftmost column, keeps a tie.
    if (window && fall > findings.cooling_best) {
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
  findings.watch_limit.fill(0);
  for (uint8_t i = 0; i < plan.probe_count; ++i) {
    const uint8_t column = plan.probes[i];
    if (findings.probe_listed[column]) continue;
    const FindingsColumn& def = plan.columns[column];
    int32_t& limit = findings.watch_limit[def.slot];
    limit = limit == 0 ? def.jump_limit : std::min(limit, def.jump_limit);
    findings.watched_slots |= uint64_t{1} << def.slot;
  }
}

// Whether a watched slot with a value in both rows changed by more than its limit, eight
// slots at a time.
bool any_jump(const FlightFindings& findings, const SampleRecord& sample, uint64_t both) {
  for (int quad = 0; quad < VALUE_SLOTS / SLOTS_PER_QUAD; ++quad) {
    if (((both >> (SLOTS_PER_QUAD * quad)) & 0xF) == 0) continue;
    const QuadLanes change =
        quad_slots(sample.values.data(), quad) - quad_slots(findings.previous.data(), quad);
    const QuadLanes magnitude = change < 0 ? -change : change;
    QuadLanes limit;
    std::memcpy(&limit, &findings.watch_limit[static_cast<size_t>(SLOTS_PER_QUAD * quad)],
                sizeof limit);
    // A lane whose slot is not watched has limit 0 and is masked out.
    if (any_lane((magnitude > limit) & lane_mask(both, quad))) return true;
  }
  return false;
}

// The probe columns in a row where a watched slot turned "NA" or jumped.
__attribute__((noinline)) void list_probe_faults(FlightFindings& findings, const FindingsPlan& plan,
                                                 const SampleRecord& sample, uint64_t turned_na,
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
      finding.value = findings.previous[slot];
      findings.na_finding[column] = findings.findings.size() < MAX_FINDINGS
                                        ? static_cast<int16_t>(findings.findings.size())
                                        : int16_t{-1};
      findings.na_open_slots |= uint64_t{1} << slot;
      add_finding(findings, finding);
      findings.probe_listed[column] = listed = true;
    } else if ((both >> slot) & 1) {
      const int32_t change = int32_t{sample.values[slot]} - findings.previous[slot];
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

// The "NA" of listed probe columns that ends in `row` (or at the flight's end): the last row
// of their findings.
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

// The CHT lanes of a row: its values, with the lanes that have no value (NA, or no CHT
// column) set far low for the ring and far high for the current row.
void take_cooling_lanes(FlightFindings& findings, const FindingsPlan& plan,
                        const SampleRecord& sample, uint64_t na) {
  const uint64_t absent = na | ~plan.cht_slots;
  for (uint8_t q = 0; q < plan.cht_quad_count; ++q) {
    const int quad = plan.cht_quads[q];
    const QuadLanes values = quad_slots(sample.values.data(), quad);
    const QuadLanes missing = lane_mask(absent, quad);
    findings.current[q] = (values & ~missing) | (splat(HIGH_LANE) & missing);
    findings.current_as_old[q] = (values & ~missing) | (splat(LOW_LANE) & missing);
  }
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
  findings = FlightFindings{};
  findings.findings = std::move(list);
  findings.findings.clear();
  findings.findings.reserve(MAX_FINDINGS);
  findings.sweeps = std::move(sweeps);

  findings.interval = interval;
  // n = 60 / interval rounded half up, at least 1.
  findings.window_rows = std::max<uint32_t>(1, (120u + interval) / (2u * interval));
  findings.window_seconds = static_cast<int32_t>(findings.window_rows * interval);
  findings.cooling_min_drop = min_fall_at_limit(plan.limits.cooling, findings.window_seconds);
  findings.has_cooling = plan.cht_count > 0;
  for (auto& row : findings.ring) row.fill(splat(LOW_LANE));
  update_cooling_trigger(findings);
  findings.na_finding.fill(-1);
  watch_probes(findings, plan);
  for (int engine = 0; engine < 2; ++engine) {
    begin_sweeps(findings.sweeps[static_cast<size_t>(engine)], plan, engine, interval);
  }
}

void add_findings_window(FlightFindings& findings, const FindingsPlan& plan) {
  const uint32_t row = findings.rows++;
  if (!findings.has_cooling) return;
  // The ring's entry of row - n; before row n it still holds the low lanes it began with.
  const uint32_t back = (row + COOLING_RING_ROWS - findings.window_rows) % COOLING_RING_ROWS;
  const std::array<QuadLanes, MAX_CHT_QUADS>& old = findings.ring[back];
  const QuadLanes trigger = splat(findings.cooling_trigger);
  QuadLanes hits{};
  std::array<QuadLanes, MAX_CHT_QUADS>& kept = findings.ring[row % COOLING_RING_ROWS];
  for (uint8_t q = 0; q < plan.cht_quad_count; ++q) {
    hits |= (old[q] - findings.current[q]) >= trigger;
    kept[q] = findings.current_as_old[q];
  }
  if (any_lane(hits) || findings.open_cooling_episodes != 0) {
    follow_cooling(findings, plan, old, row);
  }
}

void add_findings_record(FlightFindings& findings, const FindingsPlan& plan,
                         const SampleRecord& sample) {
  const uint32_t row = findings.rows;
  const uint64_t na = na_mask(sample);
  if (findings.has_record) {
    const uint32_t span = row - findings.record_row;
    if (findings.cht_over) findings.cht_over_rows += span;
    if (findings.oil_over) findings.oil_over_rows += span;
  }

  // CHT spread per engine, and the highest CHT and oil of the row.
  int32_t highest_cht = INT32_MIN;
  for (uint8_t e = 0; e < plan.engine_count; ++e) {
    const EngineColumns& engine = plan.engines[e];
    int32_t high = INT32_MIN;
    int32_t low = INT32_MAX;
    int count = 0;
    for (uint8_t i = 0; i < engine.cht_count; ++i) {
      const uint8_t slot = plan.columns[engine.cht[i]].slot;
      if (!has_value(na, slot)) continue;
      const int32_t value = sample.values[slot];
      high = std::max(high, value);
      low = std::min(low, value);
      ++count;
    }
    if (count >= 2) findings.spread_max = std::max(findings.spread_max, high - low);
    highest_cht = std::max(highest_cht, high);
  }
  int32_t highest_oil = INT32_MIN;
  for (uint8_t i = 0; i < plan.oil_count; ++i) {
    const uint8_t slot = plan.columns[plan.oil[i]].slot;
    if (has_value(na, slot)) highest_oil = std::max<int32_t>(highest_oil, sample.values[slot]);
  }
  findings.cht_over = highest_cht >= plan.limits.cht;
  findings.oil_over = highest_oil >= plan.limits.oil;
  if (findings.cht_over || findings.oil_over || findings.open_limit_episodes != 0) {
    follow_limit_episodes(findings, plan, sample, na, row);
  }

  // Probes: a slot that turns "NA" after a value, or jumps between this row and the last.
  if (findings.na_open_slots & ~na)
    end_probe_na(findings, plan, findings.na_open_slots & ~na, row - 1);
  if (findings.has_record && findings.watched_slots != 0) {
    const uint64_t turned_na = na & findings.seen & findings.watched_slots;
    const uint64_t both = ~na & ~findings.previous_na & findings.watched_slots;
    if (turned_na != 0 || any_jump(findings, sample, both)) {
      list_probe_faults(findings, plan, sample, turned_na, both, row);
    }
  }

  if (findings.has_cooling) take_cooling_lanes(findings, plan, sample, na);
  add_findings_window(findings, plan);

  for (uint8_t e = 0; e < plan.engine_count; ++e) {
    SweepTracker& tracker = findings.sweeps[e];
    if (!tracks_sweeps(tracker)) continue;
    take_sweep_row(tracker, sample, na, row);
    if (!tracker.found.empty()) take_sweeps(findings, plan, e);
  }

  findings.previous = sample.values;
  findings.previous_na = na;
  findings.seen |= ~na;
  findings.record_row = row;
  findings.has_record = true;
}

void finish_findings(FlightFindings& findings, const FindingsPlan& plan) {
  const uint32_t rows = findings.rows;
  if (findings.has_record) {
    const uint32_t span = rows - findings.record_row;
    if (findings.cht_over) findings.cht_over_rows += span;
    if (findings.oil_over) findings.oil_over_rows += span;
  }
  // Episodes still open end with the flight's last row.
  const SampleRecord none = [] {
    SampleRecord sample;
    sample.na_bits.fill(0xFF);
    return sample;
  }();
  if (findings.open_limit_episodes != 0) {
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
    finish_sweeps(findings.sweeps[e]);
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
