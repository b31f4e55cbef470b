// Writes the data files of the browser tests' own cases:
//
//   make_page_samples <file>                                  the timing case
//   make_page_samples --health <file> <findings.json> [--twin] the engine-health case
//
// The timing case is one twin-engine flight of about three hours at six seconds (1,800 rows)
// with 30 data columns, every one of them moving, made by the benchmark's synthetic flights.
//
// The engine-health case is one flight of 40 minutes at six seconds (single engine, or the
// twin with --twin) whose values are planned so that it holds known findings: a CHT at or
// above 400 F in the climb, a leaning and an enriching mixture sweep with each cylinder's
// EGT peaking at a planned fuel flow, an EGT probe that jumps, one that fails (NA to the
// end), oil at or above 245 F, and a CHT cooling 72 F/min in the descent. Beside the data
// file it writes those findings, found in the very rows written, as the JSON members
// "findings", "findings_left_out" and "limits" of a chart page's data. The same bytes on
// every run.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <exception>
#include <fstream>
#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "data_file_writer.h"
#include "support/data_builder.h"
#include "synthetic_flight.h"

namespace {

using datmend::bench::FlightPlan;
using datmend::testdata::DataFileSpec;
using datmend::testdata::FlightSpec;
using datmend::testdata::RecordSpec;

// Per engine E1-E5, C1-C5, OIL, DIF, FF and USD; OAT, BAT and MARK.
constexpr uint32_t kThirtyColumns = 0x0A10F87D;
constexpr uint64_t kRows = 1800;

int write_timing_case(const char* path) {
  FlightPlan plan;
  plan.flight_number = 7;
  plan.model = 760;
  plan.flags = kThirtyColumns;
  plan.date = datmend::testdata::pack_date(26, 6, 14);
  plan.time = datmend::testdata::pack_time(22, 40, 0);  // through midnight
  // Records carry repeat rows: take the fewest records that give the rows.
  datmend::bench::SyntheticFlight flight;
  for (plan.max_records = kRows / 4; flight.rows < kRows; plan.max_records += 1) {
    datmend::bench::Rng rng{2026};
    flight = make_synthetic_flight(plan, rng);
  }
  datmend::bench::InstrumentHeader header;
  header.model = plan.model;
  header.feature_flags = plan.flags;
  const datmend::bench::FlightRegion region{plan.flight_number, &flight.region};
  datmend::testdata::write_file(path, datmend::bench::data_file_bytes(header, {&region, 1}));
  std::printf("%llu rows\n", static_cast<unsigned long long>(flight.rows));
  return 0;
}

// ---- The engine-health case.

constexpr int kInterval = 6;
constexpr int kLastTime = 2394;  // 400 rows
constexpr int kCylinders = 6;
// BAT and MARK, C1-C6, E1-E6, OIL, OAT, RPM, FF and USD, MAP (and so HP).
constexpr uint32_t kHealthFlags = 0x1u | (0x3Fu << 2) | (0x3Fu << 11) | (1u << 20) | (1u << 25) |
                                  (1u << 26) | (1u << 27) | (1u << 30);
constexpr int kChtLimit = 400;
constexpr int kOilLimit = 245;
constexpr int kCoolingLimit = 60;  // F per minute
constexpr int kGamiLimit = 10;     // tenths of a GPH

// The sweeps: leaning from 14.0 to 10.0 GPH from 900 s, held, then enriching back from 1200 s,
// a tenth of a GPH a row. Each cylinder's EGT falls 3 F for every tenth of a GPH away from
// its peak's fuel flow, which differs between the two sweeps.
constexpr int kLeanStart = 900, kLeanEnd = 1140, kRichStart = 1200, kRichEnd = 1440;
constexpr std::array<int, kCylinders> kLeanPeakFlow = {122, 121, 126,
                                                       119, 124, 120};  // 3-5-1-2-6-4
constexpr std::array<int, kCylinders> kRichPeakFlow = {117, 108, 120,
                                                       112, 122, 115};  // 2-4-6-1-3-5
// The peaks, chosen so that the cylinders' EGTs lie 20 F apart before the sweeps.
constexpr std::array<int, kCylinders> kPeakEgt = {1444, 1487, 1512, 1433, 1498, 1470};
constexpr int kJumpTime = 1500, kJump = 612;  // E2
constexpr int kFailTime = 1800;               // E5 NA from here on

struct Knot {
  int t;
  int value;
};

// The value at `t` on straight lines between knots, rounded; flat beyond the ends.
int along(std::span<const Knot> knots, int t) {
  if (t <= knots.front().t) return knots.front().value;
  for (size_t i = 1; i < knots.size(); ++i) {
    if (t <= knots[i].t) {
      const Knot& a = knots[i - 1];
      const Knot& b = knots[i];
      return static_cast<int>(
          std::lround(a.value + (b.value - a.value) * double(t - a.t) / double(b.t - a.t)));
    }
  }
  return knots.back().value;
}

// What happens to one engine during the flight.
struct EnginePlan {
  bool sweeps = false;   // leaned and enriched; else held at 14.0 GPH in cruise
  bool hot_cht = false;  // C4 at or above the limit in the climb
  bool hot_oil = false;
  bool cooling = false;  // C3 cooled fast in the descent
  bool probes = false;   // E2 jumps, E5 fails
};

int fuel_flow(const EnginePlan& plan, int t) {
  static constexpr Knot kFlow[] = {{0, 170}, {300, 170}, {330, 140}, {2100, 140}, {2160, 60}};
  if (plan.sweeps && t >= kLeanStart && t <= kRichEnd) {
    if (t <= kLeanEnd) return 140 - (t - kLeanStart) / kInterval;
    if (t < kRichStart) return 100;
    return 100 + (t - kRichStart) / kInterval;
  }
  return along(kFlow, t);
}

int egt(const EnginePlan& plan, int cylinder, int t) {
  // The peak's fuel flow moves from the leaning sweep's to the enriching sweep's while the
  // mixture is held lean between them.
  const int lean = kLeanPeakFlow[cylinder];
  const int rich = kRichPeakFlow[cylinder];
  int peak = lean;
  if (plan.sweeps && t >= kRichStart) {
    peak = rich;
  } else if (plan.sweeps && t > kLeanEnd) {
    peak = lean + (rich - lean) * (t - kLeanEnd) / (kRichStart - kLeanEnd);
  }
  int value = kPeakEgt[cylinder] - 3 * std::abs(fuel_flow(plan, t) - peak);
  if (plan.probes && cylinder == 1 && t == kJumpTime) value += kJump;
  return value;
}

int cht(const EnginePlan& plan, int cylinder, int t) {
  if (plan.hot_cht && cylinder == 3) {
    static constexpr Knot kHot[] = {{0, 370},   {114, 398}, {120, 400},  {195, 412}, {270, 400},
                                    {276, 398}, {330, 366}, {2100, 366}, {2400, 316}};
    return along(kHot, t);
  }
  if (plan.cooling && cylinder == 2) {
    static constexpr Knot kCooling[] = {{0, 364},    {300, 384},  {330, 360},
                                        {2160, 360}, {2220, 288}, {2400, 270}};
    return along(kCooling, t);
  }
  const int cruise = 352 + 4 * cylinder;
  const Knot knots[] = {{0, 360 + 3 * cylinder},
                        {300, 378 + 3 * cylinder},
                        {330, cruise},
                        {2100, cruise},
                        {2400, cruise - 50}};
  return along(knots, t);
}

int oil(const EnginePlan& plan, int t) {
  static constexpr Knot kHot[] = {{0, 185},    {300, 192},  {1860, 190}, {1940, 246}, {1970, 251},
                                  {2010, 245}, {2040, 230}, {2100, 200}, {2400, 185}};
  static constexpr Knot kCool[] = {{0, 185}, {300, 192}, {2100, 190}, {2400, 182}};
  return plan.hot_oil ? along(kHot, t) : along(kCool, t);
}

// The values as the decoder holds them, so that every record carries exactly the change
// from the row before; and the values of each column as the CSV prints them.
struct Recorder {
  std::array<int, 48> values{};
  bool twin = false;
  std::map<std::string, std::vector<int>> columns;  // column -> value per row (INT32_MIN: NA)

  explicit Recorder(bool is_twin) : twin(is_twin) {
    values.fill(240);
    if (!twin) values[30] = values[42] = 0;
  }

  void move(RecordSpec& record, int slot, int target) {
    record.change(slot, target - values[slot]);
    values[slot] = target;
  }

  // RPM lives in slot 41 with its high byte in slot 42, merged after every record.
  void move_rpm(RecordSpec& record, int target) {
    const int change = target - values[41];
    if (!twin) {
      record.change_rpm(change);
    } else {
      // The twin neither negates the high byte nor starts it at 0: cancel what it holds.
      const int size = change >= 0 ? change : -change;
      const bool subtract = change < 0;
      const int wanted_high = subtract ? -(size >> 8) : size >> 8;
      if ((size & 0xFF) != 0) record.delta(41, static_cast<uint8_t>(size & 0xFF), subtract);
      const int high_change = wanted_high - values[42];
      if (high_change != 0) {
        record.delta(42, static_cast<uint8_t>(std::abs(high_change)), high_change < 0);
      }
      values[42] = 0;
    }
    values[41] = target;
  }
};

struct Span {
  int start;
  int end;
  int peak;  // highest value, or highest rate in tenths
  int at;
};

// Spans of rows where `test(row)` holds.
template <typename Test>
std::vector<Span> spans_where(size_t rows, Test test, const std::vector<int>& values) {
  std::vector<Span> spans;
  for (size_t row = 0; row < rows; ++row) {
    if (!test(row)) continue;
    const int t = static_cast<int>(row) * kInterval;
    if (!spans.empty() && spans.back().end == t - kInterval) {
      spans.back().end = t;
      if (values[row] > spans.back().peak) spans.back() = {spans.back().start, t, values[row], t};
    } else {
      spans.push_back({t, t, values[row], t});
    }
  }
  return spans;
}

std::string tenths(int value) {
  return std::to_string(value / 10) + "." + std::to_string(std::abs(value % 10));
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

std::string engine_json(const std::string& engine) {
  return engine.empty() ? "null" : quoted(engine);
}

struct Finding {
  int start;
  std::string json;
};

void add_sweep(std::vector<Finding>& findings, const Recorder& recorder, const std::string& engine,
               int start, int end, const char* direction) {
  struct Peak {
    std::string column;
    int ff, egt, at;
  };
  std::vector<Peak> peaks;
  const std::vector<int>& flow = recorder.columns.at(engine + "FF");
  for (int cylinder = 1; cylinder <= kCylinders; ++cylinder) {
    const std::string column = engine + "E" + std::to_string(cylinder);
    const std::vector<int>& values = recorder.columns.at(column);
    Peak best{column, 0, -1, 0};
    for (int t = start; t <= end; t += kInterval) {
      const size_t row = static_cast<size_t>(t / kInterval);
      if (values[row] > best.egt) best = {column, flow[row], values[row], t};
    }
    peaks.push_back(best);
  }
  std::stable_sort(peaks.begin(), peaks.end(),
                   [](const Peak& a, const Peak& b) { return a.at < b.at; });
  const auto [low, high] = std::minmax_element(
      peaks.begin(), peaks.end(), [](const Peak& a, const Peak& b) { return a.ff < b.ff; });
  const int spread = high->ff - low->ff;
  std::string json = "{\"kind\":\"sweep\",\"engine\":" + engine_json(engine) +
                     ",\"column\":null,\"start_s\":" + std::to_string(start) +
                     ",\"end_s\":" + std::to_string(end) + ",\"value\":" + tenths(spread) +
                     ",\"limit\":" + tenths(kGamiLimit) +
                     ",\"alert\":" + (spread > kGamiLimit ? "true" : "false") +
                     ",\"direction\":" + quoted(direction) + ",\"peaks\":[";
  for (const Peak& peak : peaks) {
    if (&peak != peaks.data()) json += ',';
    json += "{\"column\":" + quoted(peak.column) + ",\"ff\":" + tenths(peak.ff) +
            ",\"egt\":" + std::to_string(peak.egt) + ",\"at_s\":" + std::to_string(peak.at) + "}";
  }
  findings.push_back({start, json + "]}"});
}

std::string simple_finding(const char* kind, const std::string& engine, const std::string& column,
                           int start, int end, const std::string& value, const std::string& limit) {
  return std::string("{\"kind\":") + quoted(kind) + ",\"engine\":" + engine_json(engine) +
         ",\"column\":" + quoted(column) + ",\"start_s\":" + std::to_string(start) +
         ",\"end_s\":" + std::to_string(end) + ",\"value\":" + value + ",\"limit\":" + limit;
}

// The findings of the rows written, in time order.
std::string findings_json(const Recorder& recorder, const std::vector<std::string>& engines,
                          const std::vector<EnginePlan>& plans) {
  const size_t rows = kLastTime / kInterval + 1;
  std::vector<Finding> findings;
  for (size_t e = 0; e < engines.size(); ++e) {
    const std::string& engine = engines[e];
    const std::string json_engine = engines.size() > 1 ? engine : "";
    for (int cylinder = 1; cylinder <= kCylinders; ++cylinder) {
      const std::string column = engine + "C" + std::to_string(cylinder);
      const std::vector<int>& values = recorder.columns.at(column);
      for (const Span& span : spans_where(
               rows, [&](size_t row) { return values[row] >= kChtLimit; }, values)) {
        findings.push_back(
            {span.start, simple_finding("cht_over", json_engine, column, span.start, span.end,
                                        std::to_string(span.peak), std::to_string(kChtLimit)) +
                             ",\"alert\":true}"});
      }
      // Cooling: the fall over the minute that ends at each row, in F per minute.
      std::vector<int> rates(rows, 0);
      for (size_t row = 60 / kInterval; row < rows; ++row) {
        rates[row] = values[row - 60 / kInterval] - values[row];
      }
      for (const Span& span : spans_where(
               rows, [&](size_t row) { return rates[row] > kCoolingLimit; }, rates)) {
        findings.push_back(
            {span.start - 60,
             simple_finding("cooling", json_engine, column, span.start - 60, span.end,
                            tenths(span.peak * 10), std::to_string(kCoolingLimit)) +
                 ",\"at_s\":" + std::to_string(span.at) + ",\"alert\":true}"});
      }
    }
    const std::vector<int>& oil_values = recorder.columns.at(engine + "OIL");
    for (const Span& span : spans_where(
             rows, [&](size_t row) { return oil_values[row] >= kOilLimit; }, oil_values)) {
      findings.push_back(
          {span.start, simple_finding("oil_over", json_engine, engine + "OIL", span.start, span.end,
                                      std::to_string(span.peak), std::to_string(kOilLimit)) +
                           ",\"alert\":true}"});
    }
    if (plans[e].sweeps) {
      add_sweep(findings, recorder, engine, kLeanStart, kLeanEnd, "leaning");
      add_sweep(findings, recorder, engine, kRichStart, kRichEnd, "enriching");
    }
    if (plans[e].probes) {
      findings.push_back(
          {kJumpTime, simple_finding("probe_jump", json_engine, engine + "E2", kJumpTime, kJumpTime,
                                     std::to_string(kJump), "300") +
                          ",\"alert\":true}"});
      findings.push_back({kFailTime, simple_finding("probe_na", json_engine, engine + "E5",
                                                    kFailTime, kLastTime, "null", "null") +
                                         ",\"alert\":true}"});
    }
  }
  std::stable_sort(findings.begin(), findings.end(),
                   [](const Finding& a, const Finding& b) { return a.start < b.start; });
  std::string json = "{\"findings\":[";
  for (const Finding& finding : findings) {
    if (&finding != findings.data()) json += ",\n";
    json += finding.json;
  }
  json += "],\"findings_left_out\":0,\"limits\":{\"cht\":" + std::to_string(kChtLimit) +
          ",\"oil\":" + std::to_string(kOilLimit) +
          ",\"cooling\":" + std::to_string(kCoolingLimit) + ",\"gami\":" + tenths(kGamiLimit) +
          "}}\n";
  return json;
}

int write_health_case(const char* data_path, const char* findings_path, bool twin) {
  const std::vector<std::string> engines =
      twin ? std::vector<std::string>{"L", "R"} : std::vector<std::string>{""};
  // The single engine has it all; on the twin the left engine runs hot and has the probe
  // faults, the right one is swept and cools fast.
  const std::vector<EnginePlan> plans =
      twin ? std::vector<EnginePlan>{{false, true, true, false, true},
                                     {true, false, false, true, false}}
           : std::vector<EnginePlan>{{true, true, true, true, true}};
  FlightSpec flight;
  flight.flight_number = twin ? 202 : 201;
  flight.flags = kHealthFlags;
  flight.unit_flags = 0x20;
  flight.interval = kInterval;
  flight.date = datmend::testdata::pack_date(26, 5, 20);
  flight.time = datmend::testdata::pack_time(10, 30, 10);

  Recorder recorder(twin);
  std::array<double, 2> used{};  // tenths of a gallon
  for (int t = 0; t <= kLastTime; t += kInterval) {
    RecordSpec record;
    const bool climbing = t < 300;
    const bool descending = t > 2100;
    for (size_t e = 0; e < engines.size(); ++e) {
      const EnginePlan& plan = plans[e];
      const std::string& engine = engines[e];
      const int base = 24 * static_cast<int>(e);
      for (int cylinder = 0; cylinder < kCylinders; ++cylinder) {
        const std::string number = std::to_string(cylinder + 1);
        const int e_value = egt(plan, cylinder, t);
        if (plan.probes && cylinder == 4 && t >= kFailTime) {
          record.not_available(base + cylinder);
          recorder.columns[engine + "E" + number].push_back(INT32_MIN);
        } else {
          recorder.move(record, base + cylinder, e_value);
          recorder.columns[engine + "E" + number].push_back(e_value);
        }
        const int c_value = cht(plan, cylinder, t);
        recorder.move(record, base + 8 + cylinder, c_value);
        recorder.columns[engine + "C" + number].push_back(c_value);
      }
      const int oil_value = oil(plan, t);
      recorder.move(record, base + 15, oil_value);
      recorder.columns[engine + "OIL"].push_back(oil_value);
      const int flow = fuel_flow(plan, t);
      recorder.move(record, base + 23, flow);
      recorder.columns[engine + "FF"].push_back(flow);
      used[e] += flow / 600.0;
      recorder.move(record, base + 22, static_cast<int>(used[e]));
    }
    recorder.move(record, 20, 141);                                 // battery, tenths of a volt
    recorder.move(record, 21, climbing ? 12 : descending ? 9 : 4);  // OAT
    recorder.move(record, 40, climbing ? 248 : descending ? 180 : 232);  // MAP, tenths
    recorder.move(record, 30, climbing ? 78 : descending ? 35 : 65);     // HP, percent
    recorder.move_rpm(record, climbing ? 2620 : descending ? 1900 : 2400);
    recorder.move(record, 16, t == 600 ? 1 : 0);  // one mark
    flight.records.push_back(record);
  }

  DataFileSpec file;
  file.model = twin ? 760 : 830;
  file.feature_flags = kHealthFlags;
  file.firmware_version = twin ? "152" : "310";
  file.aircraft_number = twin ? "N76TW" : "N530TX";
  file.flights.push_back(flight);
  datmend::testdata::write_file(data_path, datmend::testdata::build_bytes(file));
  std::ofstream out(findings_path, std::ios::binary);
  out << findings_json(recorder, engines, plans);
  out.close();
  if (!out) throw std::runtime_error(std::string("cannot write ") + findings_path);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  const bool health =
      mode == "--health" && (argc == 4 || (argc == 5 && std::string(argv[4]) == "--twin"));
  if (argc != 2 && !health) {
    std::fputs(
        "usage: make_page_samples <output file>\n"
        "       make_page_samples --health <output file> <findings file> [--twin]\n",
        stderr);
    return 2;
  }
  try {
    return health ? write_health_case(argv[2], argv[3], argc == 5) : write_timing_case(argv[1]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "make_page_samples: %s\n", error.what());
    return 1;
  }
}
