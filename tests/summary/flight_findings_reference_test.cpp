// The findings of random flights against a plain reference that keeps every row and looks at
// each figure's definition directly, row by row and window by window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "summary/findings_plan.h"
#include "summary/flight_findings.h"
#include "support/built_flight.h"
#include "support/data_builder_rows.h"
#include "support/run_findings.h"
#include "support/time_zones.h"

namespace datmend {
namespace {

using testdata::RowValues;

constexpr uint16_t kSingle = 700;
constexpr uint16_t kTwin = 760;
constexpr uint32_t bit(int n) { return uint32_t{1} << n; }
// E1-E6, C1-C6, T1, OIL, CDT, IAT: no fuel flow, so no sweeps.
constexpr uint32_t kFlags = 0xFCu | (0x3Fu << 11) | bit(20) | bit(21) | bit(23) | bit(24);

// A small deterministic generator, the same on every system.
struct Random {
  // Seeded directly with the test's seed. Arithmetic wraps modulo 2^64.
  uint64_t state;
  uint32_t next() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    // Linear congruential step. The result is the state's upper 31 bits.
    return static_cast<uint32_t>(state >> 33);
  }
  // Returns a value in [0, n) for n > 0, taken by modulo.
  int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }
  // Both ends are included: between(1, 3) gives 1, 2 or 3.
  int between(int low, int high) { return low + below(high - low + 1); }
  bool one_in(int n) { return below(n) == 0; }
};

// Values that wander around the limits, with falls, jumps, "NA" and runs of equal rows.
std::vector<RowValues> random_rows(uint16_t model, int count, Random& random) {
  // The slots are each engine's EGT 0-5, T1 6, CHT 8-13, oil 15, CDT 18 and IAT 19; the second
  // engine's are 24 higher. Each starts at its base, and every later row starts from the previous
  // one.
  RowValues row = testdata::start_values(model);
  std::vector<int> slots;
  for (int engine = 0; engine < (model == kTwin ? 2 : 1); ++engine) {
    for (const int slot : {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 15, 18, 19}) {
      const int s = slot + 24 * engine;
      if (s == 42) continue;  // the twin's second CDT: no column of these flags
      slots.push_back(s);
    }
  }
  auto base_of = [](int slot) {
    const int own = slot % 24;
    if (own <= 5) return 1350;              // EGT
    if (own == 6) return 1500;              // T1
    if (own >= 8 && own <= 13) return 395;  // CHT, near the limit
    if (own == 15) return 240;              // oil, near the limit
    if (own == 18) return 150;              // CDT
    return 90;                              // IAT
  };
  for (const int slot : slots) row.set(slot, base_of(slot));
  std::vector<RowValues> rows = {row};
  while (static_cast<int>(rows.size()) < count) {
    // One draw in four appends copies of the current row. One run in eight of these is long (5 to
    // 40), and the others are 1 to 3. A run may take the list past count.
    if (!rows.empty() && random.one_in(4)) {
      const int repeats = random.one_in(8) ? random.between(5, 40) : random.between(1, 3);
      for (int i = 0; i < repeats; ++i) rows.push_back(row);
      continue;
    }
    for (const int slot : slots) {
      // An NA slot stays NA until a 1-in-3 draw brings it back, 1 to 8 away from the value it
      // kept, so its return differs from what came before.
      if (row.is_na(slot)) {
        if (random.one_in(3)) {
          // Back with another value than the one it kept.
          int value = row.values[slot] + random.between(1, 8) * (random.one_in(2) ? 1 : -1);
          row.set(slot, value);
        }
        continue;
      }
      // Out of 1000 draws: 0 to 3 make the slot NA, 4 to 7 jump near the jump limits, 8 to 19 drop
      // a CHT by 20 to 90, and anything under 350 drifts by at most 3. Other slots drawing 8 to 19
      // drift instead, and the rest keep their value.
      const int draw = random.below(1000);
      const int own = slot % 24;
      // The first eight slots of each engine (EGT, T1 and slot 7) get jumps of 480 to 620. The
      // others get 140 to 170.
      const bool scale_slot = slot < 8 || (slot >= 24 && slot < 32);
      int change = 0;
      if (draw < 4) {
        row.na(slot);
        continue;
      } else if (draw < 8) {
        change = (scale_slot ? random.between(480, 620) : random.between(140, 170)) *
                 (random.one_in(2) ? 1 : -1);  // around the jump limits
      } else if (draw < 20 && own >= 8 && own <= 13) {
        change = -random.between(20, 90);  // a fast fall
      } else if (draw < 350) {
        change = random.between(-3, 3);
      }
      const int base = base_of(slot);
      int value = row.values[slot] + change;
      // Keep near the base, so that the values keep crossing the limits.
      if (value > base + 200 || value < base - 200) value = base + random.between(-5, 5);
      // For the other slots, a step of more than 255 is undone. This applies to resets too, and
      // the value stays unchanged.
      if (!scale_slot && std::abs(value - row.values[slot]) > 255) value = row.values[slot];
      row.set(slot, value);
    }
    rows.push_back(row);
  }
  return rows;
}

// A slot is present when its NA bit is clear.
bool present(const SampleRecord& sample, uint8_t slot) {
  return ((sample.na_bits[slot / 8] >> (slot % 8)) & 1) == 0;
}

// The figures and findings of the rows, straight from their definitions.
void reference(const FindingsPlan& plan, const std::vector<SampleRecord>& rows, uint16_t interval,
               HealthFigures* figures, std::vector<Finding>* findings) {
  const int count = static_cast<int>(rows.size());
  const HealthLimits& limits = plan.limits;
  // Reads the slot of a plan column in row r, widened so that differences cannot overflow.
  auto value = [&](int r, uint8_t column) {
    return int32_t{rows[r].values[plan.columns[column].slot]};
  };
  auto has = [&](int r, uint8_t column) { return present(rows[r], plan.columns[column].slot); };

  // CHT spread, per engine.
  for (int r = 0; r < count; ++r) {
    // The spread uses the engine's present CHTs only, and needs at least two. The first spread
    // found seeds the maximum through value_or.
    for (uint8_t e = 0; e < plan.engine_count; ++e) {
      std::vector<int32_t> chts;
      for (uint8_t i = 0; i < plan.engines[e].cht_count; ++i) {
        if (has(r, plan.engines[e].cht[i])) chts.push_back(value(r, plan.engines[e].cht[i]));
      }
      if (chts.size() < 2) continue;
      const int32_t spread =
          *std::max_element(chts.begin(), chts.end()) - *std::min_element(chts.begin(), chts.end());
      figures->cht_spread_max = std::max(figures->cht_spread_max.value_or(spread), spread);
    }
  }

  // Rows and episodes at a limit.
  auto at_limit = [&](const uint8_t* columns, uint8_t n, int32_t limit, FindingKind kind,
                      std::optional<int64_t>* seconds) {
    // A row counts once if any listed column is at or above the limit, so two columns over at once
    // add one interval, not two.
    int64_t over_rows = 0;
    for (int r = 0; r < count; ++r) {
      bool over = false;
      for (uint8_t i = 0; i < n; ++i)
        over = over || (has(r, columns[i]) && value(r, columns[i]) >= limit);
      over_rows += over ? 1 : 0;
    }
    *seconds = over_rows * interval;
    // Each column gets one finding per maximal run of present values at or above the limit. The
    // strict > keeps the first row of the run's peak as value_row.
    for (uint8_t i = 0; i < n; ++i) {
      const uint8_t column = columns[i];
      for (int r = 0; r < count;) {
        if (!(has(r, column) && value(r, column) >= limit)) {
          ++r;
          continue;
        }
        Finding finding;
        finding.kind = kind;
        finding.column = column;
        finding.engine = plan.columns[column].engine;
        finding.first_row = finding.value_row = r;
        finding.value = value(r, column);
        while (r < count && has(r, column) && value(r, column) >= limit) {
          if (value(r, column) > finding.value)
            finding.value = value(r, column), finding.value_row = r;
          finding.last_row = r++;
        }
        findings->push_back(finding);
      }
    }
  };
  at_limit(plan.cht.data(), plan.cht_count, limits.cht, FindingKind::kChtOverLimit,
           &figures->cht_over_s);
  at_limit(plan.oil.data(), plan.oil_count, limits.oil, FindingKind::kOilOverLimit,
           &figures->oil_over_s);

  // Cooling windows.
  const int n = std::max(1, (120 + interval) / (2 * interval));
  const int seconds = n * interval;
  std::optional<int32_t> best;
  // The largest fall over every window end and CHT column. Ties keep the earlier row, then the
  // column that comes earlier in plan.cht.
  for (int r = n; r < count; ++r) {
    for (uint8_t i = 0; i < plan.cht_count; ++i) {
      const uint8_t column = plan.cht[i];
      if (!has(r - n, column) || !has(r, column)) continue;
      const int32_t fall = value(r - n, column) - value(r, column);
      if (!best || fall > *best) {
        best = fall;
        figures->cht_cool_at = column;
      }
    }
  }
  if (best) figures->cht_cool_max = cooling_rate(*best, seconds);
  for (uint8_t i = 0; i < plan.cht_count; ++i) {
    const uint8_t column = plan.cht[i];
    // A rate exists only from the first full window onward, and only when both ends of the window
    // are present.
    auto rate = [&](int r) -> std::optional<int32_t> {
      if (r < n || !has(r - n, column) || !has(r, column)) return std::nullopt;
      return cooling_rate(value(r - n, column) - value(r, column), seconds);
    };
    for (int r = 0; r < count;) {
      // Cooling episodes are runs of rows with a rate at or above limits.cooling, peaked like the
      // runs above.
      if (!(rate(r) && *rate(r) >= limits.cooling)) {
        ++r;
        continue;
      }
      Finding finding;
      finding.kind = FindingKind::kFastCooling;
      finding.column = column;
      finding.engine = plan.columns[column].engine;
      finding.first_row = finding.value_row = r;
      finding.value = *rate(r);
      while (r < count && rate(r) && *rate(r) >= limits.cooling) {
        if (*rate(r) > finding.value) finding.value = *rate(r), finding.value_row = r;
        finding.last_row = r++;
      }
      findings->push_back(finding);
    }
  }

  // Probes: the first fault of each column.
  for (uint8_t i = 0; i < plan.probe_count; ++i) {
    const uint8_t column = plan.probes[i];
    // An NA only counts as a fault after the column has had a value, so a column that is NA from
    // the first row raises nothing until it appears.
    bool had_value = false;
    for (int r = 0; r < count; ++r) {
      Finding finding;
      finding.column = column;
      finding.engine = plan.columns[column].engine;
      // An NA run after a value: the finding spans the whole run, and its value is the one held in
      // the row before.
      if (!has(r, column) && had_value) {
        finding.kind = FindingKind::kProbeNa;
        finding.first_row = finding.value_row = r;
        finding.value = value(r - 1, column);
        int last = r;
        while (last + 1 < count && !has(last + 1, column)) ++last;
        finding.last_row = last;
      } else if (r > 0 && has(r, column) && has(r - 1, column) &&
                 std::abs(value(r, column) - value(r - 1, column)) >
                     plan.columns[column].jump_limit) {
        // A jump spans the two rows. Its value keeps the sign of the change.
        finding.kind = FindingKind::kProbeJump;
        finding.first_row = finding.value_row = r - 1;
        finding.last_row = r;
        finding.value = value(r, column) - value(r - 1, column);
      } else {
        // Only rows without a fault reach this point. Each column gives at most one finding,
        // because of the break below.
        had_value = had_value || has(r, column);
        continue;
      }
      findings->push_back(finding);
      // The column names are joined by single spaces, in plan.probes order.
      if (!figures->probes.empty()) figures->probes += ' ';
      figures->probes += findings_column_name(plan, column);
      break;
    }
  }
  // The sort orders by first row, then column, then kind. Being stable, it keeps the order of
  // pushes for full ties.
  std::stable_sort(findings->begin(), findings->end(), [](const Finding& a, const Finding& b) {
    return std::tie(a.first_row, a.column, a.kind) < std::tie(b.first_row, b.column, b.kind);
  });
}

TEST(FlightFindingsReferenceTest, RandomFlightsAgreeWithTheDefinitions) {
  testing::ScopedTimeZone zone;
  testing::set_time_zone("UTC0");
  // The intervals range from 2 to 512, so the window size n goes from 30 rows down to 1.
  const uint16_t intervals[] = {2, 3, 5, 6, 7, 12, 30, 45, 60, 120, 512};
  int compared = 0;
  for (uint64_t seed = 1; seed <= 240; ++seed) {
    Random random{seed};
    testing::FlightOfRows flight;
    // One flight in three is a twin. A flight has between 20 and 500 rows, before any repeat run
    // that goes past the count.
    flight.model = random.one_in(3) ? kTwin : kSingle;
    flight.flags = kFlags;
    flight.interval = intervals[random.below(static_cast<int>(std::size(intervals)))];
    flight.rows = random_rows(flight.model, random.between(20, 500), random);

    // The rows as the reader gives them, for the reference.
    std::vector<SampleRecord> rows;
    {
      // Reading through the flight reader gives the reference the same samples that the findings
      // code sees. The block ends the reader's and state's lifetimes before the run.
      FileState state;
      FlightReader reader;
      testing::open_built_flight(flight, state, reader);
      FlightRow row;
      while (read_row(reader, &row)) rows.push_back(*row.sample);
    }
    const auto result = testing::run_findings(flight);
    testing::FindingsRun expected;
    // The reference reuses the run's plan, so both sides see the same columns, slots and limits.
    expected.plan = result->plan;
    reference(expected.plan, rows, flight.interval, &expected.findings.figures,
              &expected.findings.findings);
    if (expected.findings.findings.size() >= MAX_FINDINGS) continue;  // the bound: elsewhere
    ++compared;
    const std::string what =
        "seed " + std::to_string(seed) + ", model " + std::to_string(flight.model) + ", interval " +
        std::to_string(flight.interval) + ", rows " + std::to_string(rows.size());
    EXPECT_EQ(testing::figures_text(*result), testing::figures_text(expected)) << what;
    EXPECT_EQ(testing::findings_text(*result), testing::findings_text(expected)) << what;
  }
  // More than 200 of the 240 seeds must be compared, so skipping the bounded flights cannot empty
  // the test.
  EXPECT_GT(compared, 200);
}

}  // namespace
}  // namespace datmend
