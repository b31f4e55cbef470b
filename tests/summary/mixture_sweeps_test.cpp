/*
 * Checks mixture sweep detection on flights scripted by FlightScript. The script keeps a current
 * row, moves fuel flow, RPM and MAP along straight lines, derives each cylinder's EGT from the
 * flow, and appends one row per interval. A test calls hold, move or wander in flight order, then
 * runs the findings and keeps the kMixtureSweep ones. Sweeps are checked for count, direction,
 * engine, row range and each cylinder's peak flow. Flights with changing power, wandering cruise,
 * a missed peak or too small a flow range must give none.
 */
#include "summary/mixture_sweeps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "summary/flight_findings.h"
#include "support/data_builder_rows.h"
#include "support/run_findings.h"
#include "support/time_zones.h"

namespace datmend {
namespace {

using testdata::RowValues;

constexpr uint16_t kSingle = 700;
constexpr uint16_t kTwin = 760;
constexpr uint32_t bit(int n) { return uint32_t{1} << n; }
// E1-E6, C1-C6, OIL, FF, RPM and MAP.
constexpr uint32_t kFlags = 0xFCu | (0x3Fu << 11) | bit(20) | bit(26) | bit(27) | bit(30);

constexpr int kCylinders = 6;
constexpr int kFuelFlowSlot = 23;
constexpr int kMapSlot = 40;
constexpr int kRpmSlot = 41;
constexpr int kSecond = 24;  // the second engine's slots lie this far above the first's

// Rows of a flight written phase by phase. Each cylinder's EGT follows the engine's fuel
// flow: highest at the cylinder's peak flow, 6 F lower for each tenth of GPH richer and 9 F
// lower for each tenth leaner, plus a jitter of up to `jitter` degrees either way.
class FlightScript {
 public:
  // Every cylinder peaks at 11.5 GPH (115 tenths) by default, with peak EGTs 10 F apart down from
  // 1480. The flow starts at 14.0 GPH, richer than every default peak. The seed is fixed, so each
  // script gives the same rows on every run.
  FlightScript(uint16_t model, uint16_t interval, int jitter)
      : model_(model), interval_(interval), jitter_(jitter), now_(testdata::start_values(model)) {
    for (int engine = 0; engine < engines(); ++engine) {
      const int base = kSecond * engine;
      for (int c = 0; c < kCylinders; ++c) {
        peak_ff_[engine][c] = 115;
        peak_egt_[engine][c] = 1480 - 10 * c;
        now_.set(base + 8 + c, 360);  // CHT
      }
      now_.set(base + 15, 190);  // oil
      ff_[engine] = 140;
    }
    now_.set(kRpmSlot, 2400).set(kMapSlot, 240);
  }

  int engines() const { return model_ == kTwin ? 2 : 1; }
  uint16_t interval() const { return interval_; }
  uint32_t row_count() const { return static_cast<uint32_t>(rows_.size()); }
  const std::vector<RowValues>& rows() const { return rows_; }

  void set_peaks(int engine, const std::array<int, kCylinders>& peak_ff) {
    peak_ff_[engine] = peak_ff;
  }

  // The flows, RPM and MAP held.
  void hold(int seconds) {
    // Adds one row per interval started within `seconds`: 60 s at 6 s rows gives 10 rows, and 7 s
    // gives 2.
    for (int t = 0; t < seconds; t += interval_) push_row();
  }

  // Fuel flow, RPM and MAP move from where they are to the targets along a straight line,
  // one row every interval; a target of -1 leaves its value alone.
  void move(int engine, int ff_to, int seconds, int rpm_to = -1, int map_to = -1) {
    // Start values are read once, so each step is interpolated from them and rounding does not
    // build up from step to step.
    const int ff_from = ff_[engine];
    const int rpm_from = now_.values[kRpmSlot];
    const int map_from = now_.values[kMapSlot];
    // A move shorter than one interval still adds one row, reaching the target at once. For
    // example, 140 to 90 over 150 s at 6 s rows is 25 steps of 2 tenths each.
    const int steps = std::max(1, seconds / interval_);
    for (int k = 1; k <= steps; ++k) {
      ff_[engine] = along(ff_from, ff_to, k, steps);
      if (rpm_to >= 0) now_.set(kRpmSlot, along(rpm_from, rpm_to, k, steps));
      if (map_to >= 0) now_.set(kMapSlot, along(map_from, map_to, k, steps));
      push_row();
    }
  }

  // The flow of `engine` wanders by one tenth at most per row, within `amplitude` tenths of
  // where it is.
  void wander(int engine, int amplitude, int seconds) {
    // The center is fixed at the start, so the flow never leaves ±amplitude of it. Each row adds
    // -1, 0 or +1 taken from the generator.
    const int center = ff_[engine];
    for (int t = 0; t < seconds; t += interval_) {
      ff_[engine] = std::clamp(ff_[engine] + static_cast<int>(next() % 3) - 1, center - amplitude,
                               center + amplitude);
      push_row();
    }
  }

 private:
  // Rounds halves away from zero in either direction. For 140 to 90 in 4 steps, k = 1 gives -(50 +
  // 2) / 4 = -13, so 127; at k = steps the result is exactly `to`.
  static int along(int from, int to, int k, int steps) {
    const int change = (to - from) * k;
    return from + (change >= 0 ? (change + steps / 2) / steps : -((-change + steps / 2) / steps));
  }

  // A linear congruential step whose low 8 bits are dropped, since the low bits of such a
  // generator cycle quickly.
  uint32_t next() {
    seed_ = seed_ * 1664525u + 1013904223u;
    return seed_ >> 8;
  }

  // With peak flow 115 and peak EGT 1480, the EGT at 120 is 1480 - 30 = 1450 and at 110 it is 1480
  // - 45 = 1435, before noise in [-jitter, jitter]. now_ keeps CHT, oil, RPM and MAP as last set
  // and is copied whole as the new row.
  void push_row() {
    for (int engine = 0; engine < engines(); ++engine) {
      const int base = kSecond * engine;
      const int ff = ff_[engine];
      now_.set(base + kFuelFlowSlot, ff);
      for (int c = 0; c < kCylinders; ++c) {
        const int peak = peak_ff_[engine][c];
        const int below = ff >= peak ? 6 * (ff - peak) : 9 * (peak - ff);
        const int noise = jitter_ == 0 ? 0 : static_cast<int>(next() % (2 * jitter_ + 1)) - jitter_;
        now_.set(base + c, peak_egt_[engine][c] - below + noise);
      }
    }
    rows_.push_back(now_);
  }

  uint16_t model_;
  uint16_t interval_;
  int jitter_;
  uint32_t seed_ = 12345;
  RowValues now_;
  // Indexed [engine][cylinder]. For a single, the second engine's entries stay zero.
  std::array<std::array<int, kCylinders>, 2> peak_ff_{};
  std::array<std::array<int, kCylinders>, 2> peak_egt_{};
  std::array<int, 2> ff_{};
  std::vector<RowValues> rows_;
};

// Peak flows `spread` tenths apart around 11.5 GPH, in the order 3-5-1-2-6-4 from the
// richest: the order of a leaning sweep.
std::array<int, kCylinders> spread_peaks(int spread) {
  // Rank 0 is the richest peak. For spread 20, ranks 0 to 5 give 125, 121, 117, 113, 109, 105, so
  // cylinder 3 peaks at 12.5 GPH. Integer division merges ranks at small spreads: spread 2 gives
  // 116, 116, 116, 115, 115, 114.
  const std::array<int, kCylinders> rank = {2, 3, 0, 5, 1, 4};  // of cylinders 1 to 6
  std::array<int, kCylinders> peaks{};
  for (int c = 0; c < kCylinders; ++c) peaks[c] = 115 + spread / 2 - spread * rank[c] / 5;
  return peaks;
}

int spread_of(const std::array<int, kCylinders>& peaks) {
  return *std::max_element(peaks.begin(), peaks.end()) -
         *std::min_element(peaks.begin(), peaks.end());
}

std::unique_ptr<testing::FindingsRun> run(const FlightScript& script, uint16_t model) {
  testing::FlightOfRows flight;
  flight.model = model;
  flight.flags = kFlags;
  flight.interval = script.interval();
  flight.rows = script.rows();
  return testing::run_findings(flight);
}

std::vector<Finding> sweeps_of(const testing::FindingsRun& run) {
  std::vector<Finding> sweeps;
  for (const Finding& finding : run.findings.findings) {
    if (finding.kind == FindingKind::kMixtureSweep) sweeps.push_back(finding);
  }
  return sweeps;
}

// The cylinders' numbers in peak order, "3-5-1-2-6-4".
std::string peak_order(const testing::FindingsRun& run, const Finding& sweep) {
  std::string order;
  for (uint8_t i = 0; i < sweep.peak_count; ++i) {
    const std::string name = findings_column_name(run.plan, sweep.peaks[i].column);
    order += (i > 0 ? "-" : "") + name.substr(name.size() - 1);
  }
  return order;
}

// Each cylinder's peak lies within 0.3 GPH of the flow it was built at, and so does the
// spread; a spread above 1.0 GPH is an alert.
void expect_peaks(const testing::FindingsRun& run, const Finding& sweep,
                  const std::array<int, kCylinders>& built, const std::string& what) {
  // Peaks are matched by column name rather than by position, because they are listed in the order
  // the sweep met them. name.back() - '1' turns E3 into index 2.
  ASSERT_EQ(sweep.peak_count, kCylinders) << what;
  for (uint8_t i = 0; i < sweep.peak_count; ++i) {
    const std::string name = findings_column_name(run.plan, sweep.peaks[i].column);
    const int cylinder = name.back() - '1';
    EXPECT_LE(std::abs(sweep.peaks[i].fuel_flow - built[cylinder]), 3) << what << " " << name;
  }
  // The sweep's value is compared with the built spread, within the same 3 tenths.
  EXPECT_LE(std::abs(sweep.value - spread_of(built)), 3) << what;
  EXPECT_EQ(sweep.alert, sweep.value > GAMI_SPREAD_LIMIT) << what;
}

class MixtureSweepsTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::set_time_zone("UTC0"); }

 private:
  testing::ScopedTimeZone zone_;
};

// Each combination flies a quick 12 s move to the starting flow, two minutes held, then a straight
// sweep between 14.0 and 9.0 GPH. The sweep lasts 150 s at 2 s rows and 240 s at 6 s rows.
TEST_F(MixtureSweepsTest, SweepsWithPeaksAtKnownFlows) {
  for (const uint16_t interval : {2, 6}) {
    for (const bool leaning : {true, false}) {
      for (const int spread : {2, 6, 10, 14, 20}) {
        const std::string what = std::string(leaning ? "leaning" : "enriching") + ", interval " +
                                 std::to_string(interval) + ", spread " + std::to_string(spread);
        FlightScript script(kSingle, interval, 2);
        const std::array<int, kCylinders> peaks = spread_peaks(spread);
        script.set_peaks(0, peaks);
        const int from = leaning ? 140 : 90;
        const int to = leaning ? 90 : 140;
        script.move(0, from, 12);
        script.hold(120);
        // This is the first sweep row. The check below lets the found sweep start one row earlier,
        // at the last held row.
        const uint32_t start = script.row_count();
        script.move(0, to, interval == 2 ? 150 : 240);
        const uint32_t end = script.row_count() - 1;
        script.move(0, 120, 12);  // back quickly: too short a stretch for a sweep
        script.hold(120);

        const auto result = run(script, kSingle);
        const std::vector<Finding> sweeps = sweeps_of(*result);
        ASSERT_EQ(sweeps.size(), 1u) << what;
        EXPECT_EQ(result->findings.figures.sweeps, 1u) << what;
        const Finding& sweep = sweeps[0];
        EXPECT_EQ(sweep.direction, leaning ? SweepDirection::kLeaning : SweepDirection::kEnriching)
            << what;
        EXPECT_EQ(sweep.engine, FindingEngine::kNone) << what;
        EXPECT_STREQ(findings_column_name(result->plan, sweep.column), "FF") << what;
        EXPECT_GE(sweep.first_row + 1, start) << what;
        EXPECT_LE(sweep.last_row, end) << what;
        EXPECT_EQ(result->findings.figures.gami_spread, sweep.value) << what;
        expect_peaks(*result, sweep, peaks, what);
        // Only spread 20 has six distinct peaks. Smaller spreads tie some cylinders, so their
        // order is not fixed.
        if (spread == 20) {
          EXPECT_EQ(peak_order(*result, sweep), leaning ? "3-5-1-2-6-4" : "4-6-2-1-5-3") << what;
        }
      }
    }
  }
}

// Every engine gets the peaks of spread_peaks(6). `found` lists each sweep's direction and, on
// twins, its engine.
TEST_F(MixtureSweepsTest, FlightsWithSweeps) {
  const std::array<int, kCylinders> peaks = spread_peaks(6);
  const struct {
    const char* what;
    uint16_t model;
    uint16_t interval;
    int jitter;
    std::array<int, kCylinders> peaks;  // of every engine
    void (*fly)(FlightScript&);
    const char* found;  // direction and engine of each sweep, in order
  } cases[] = {
      {"lean, then enrich back as slowly: two sweeps", kSingle, 2, 2, peaks,
       [](FlightScript& s) {
         s.hold(60);
         s.move(0, 90, 150);
         s.move(0, 140, 150);
         s.hold(60);
       },
       "leaning enriching"},
      {"two leaning sweeps with cruise between", kSingle, 6, 2, peaks,
       [](FlightScript& s) {
         for (int i = 0; i < 2; ++i) {
           s.hold(120);
           s.move(0, 90, 240);
           s.move(0, 140, 12);
         }
         s.hold(120);
       },
       "leaning leaning"},
      {"no jitter, flow in steps: repeat rows inside the sweep", kSingle, 2, 0, peaks,
       [](FlightScript& s) {
         s.hold(60);
         // At 2 s rows each tenth of flow is one moved row followed by two held copies of it, 150
         // rows in all.
         for (int ff = 139; ff >= 90; --ff) {
           s.move(0, ff, 2);
           s.hold(4);
         }
         s.hold(60);
       },
       "leaning"},
      {"a slow sweep of eight minutes", kSingle, 2, 2, peaks,
       [](FlightScript& s) {
         s.hold(60);
         s.move(0, 90, 480);
         s.hold(60);
       },
       "leaning"},
      {"twin: the second engine swept, the first steady", kTwin, 6, 2, peaks,
       [](FlightScript& s) {
         s.hold(120);
         s.move(1, 90, 240);
         s.move(1, 140, 12);
         s.hold(120);
       },
       "leaning second"},
      {"twin: both engines swept one after the other", kTwin, 6, 2, peaks,
       [](FlightScript& s) {
         s.hold(120);
         s.move(0, 90, 240);
         s.move(0, 140, 12);
         s.move(1, 90, 240);
         s.move(1, 140, 12);
         s.hold(120);
       },
       "leaning first leaning second"},
      {"a sweep of exactly 1.0 GPH",
       kSingle,
       6,
       2,
       {115, 115, 115, 115, 115, 115},
       [](FlightScript& s) {
         // Flow goes 14.0 to 12.0 GPH in 12 s, then sweeps to 11.0 over 150 s, a range of exactly
         // 1.0 GPH.
         s.move(0, 120, 12);
         s.hold(60);
         s.move(0, 110, 150);
         s.hold(60);
       },
       "leaning"},
  };
  for (const auto& c : cases) {
    FlightScript script(c.model, c.interval, c.jitter);
    for (int engine = 0; engine < script.engines(); ++engine) script.set_peaks(engine, c.peaks);
    c.fly(script);
    const auto result = run(script, c.model);
    std::string found;
    for (const Finding& sweep : sweeps_of(*result)) {
      if (!found.empty()) found += ' ';
      found += sweep.direction == SweepDirection::kLeaning ? "leaning" : "enriching";
      if (sweep.engine == FindingEngine::kFirst) found += " first";
      if (sweep.engine == FindingEngine::kSecond) found += " second";
      expect_peaks(*result, sweep, c.peaks, c.what);
    }
    EXPECT_EQ(found, c.found) << c.what;
    // The sweeps figure must equal the number of sweep findings.
    EXPECT_EQ(result->findings.figures.sweeps, sweeps_of(*result).size()) << c.what;
  }
}

// Each case runs at 2 s and 6 s rows with 2 F of jitter.
TEST_F(MixtureSweepsTest, FlightsWithoutSweeps) {
  const struct {
    const char* what;
    void (*fly)(FlightScript&);
  } cases[] = {
      {"descent: RPM, MAP and flow falling together",
       [](FlightScript& s) {
         s.hold(60);
         // RPM falls from 2400 to 2000 and MAP from 240 to 150 while the flow falls from 14.0 to
         // 9.0 GPH.
         s.move(0, 90, 150, 2000, 150);
         s.hold(60);
       }},
      {"climb: MAP falling, the flow leaned as it goes",
       [](FlightScript& s) {
         s.hold(60);
         s.move(0, 100, 180, -1, 180);
         s.hold(60);
       }},
      {"cruise at the peaks, the flow wandering by 0.3 GPH",
       [](FlightScript& s) {
         // The peaks sit around the starting 14.0 GPH, so the EGTs move as the flow wanders for 15
         // minutes.
         s.set_peaks(0, {138, 139, 140, 141, 142, 140});
         s.wander(0, 3, 900);
       }},
      {"a sweep in which one cylinder never peaks",
       [](FlightScript& s) {
         // Cylinder 4 peaks at 8.0 GPH, below the 9.0 GPH where the flow stops, so its EGT only
         // rises.
         s.set_peaks(0, {118, 116, 117, 80, 115, 114});
         s.hold(60);
         s.move(0, 90, 150);
         s.hold(60);
       }},
      {"a sweep of 0.9 GPH",
       [](FlightScript& s) {
         // All peaks are at 11.6 GPH within a 12.0 to 11.1 GPH move, one tenth short of the 1.0
         // GPH sweep that is found.
         s.set_peaks(0, {116, 116, 116, 116, 116, 116});
         s.move(0, 120, 12);
         s.hold(60);
         s.move(0, 111, 150);
         s.hold(60);
       }},
  };
  for (const uint16_t interval : {2, 6}) {
    for (const auto& c : cases) {
      FlightScript script(kSingle, interval, 2);
      c.fly(script);
      const auto result = run(script, kSingle);
      EXPECT_EQ(result->findings.figures.sweeps, 0u) << c.what << ", interval " << interval;
      EXPECT_FALSE(result->findings.figures.gami_spread) << c.what << ", interval " << interval;
    }
  }
}

// The same flow and EGTs as the descent and the climb above, with RPM and MAP held: what
// keeps those from being sweeps is their power alone.
TEST_F(MixtureSweepsTest, PowerHeldTheSameFlowIsASweep) {
  // The flow falls from 14.0 to 9.0 GPH over 150 s with RPM and MAP unchanged, and must be found
  // as one sweep at both intervals.
  for (const uint16_t interval : {2, 6}) {
    FlightScript script(kSingle, interval, 2);
    script.hold(60);
    script.move(0, 90, 150);
    script.hold(60);
    EXPECT_EQ(run(script, kSingle)->findings.figures.sweeps, 1u) << interval;
  }
}

}  // namespace
}  // namespace datmend
