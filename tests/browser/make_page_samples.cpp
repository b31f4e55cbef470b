// Writes the data files of the browser tests' own cases:
//
//   make_page_samples <file>                                 the timing flight
//   make_page_samples --download <file> [--damaged] <flight>...  a download of planned flights
//   make_page_samples --fleet <folder>                       2,000 short flights in four files
//
// The timing flight is one twin-engine flight of about three hours at six seconds (1,800 rows)
// with 30 data columns, every one of them moving, made by the benchmark's synthetic flights.
//
// The planned flights last 40 minutes at six seconds, with values planned so that each holds
// known engine-health findings: a CHT at or above 400 F in the climb, a leaning and an
// enriching mixture sweep with each cylinder's EGT peaking at a planned fuel flow, an EGT
// probe that jumps and one that fails (NA to the end), oil at or above 245 F, a CHT cooling
// 72 F/min in the descent, or none of them. Flights 201-206 are the single engine's (N530TX,
// model 830), 211-214 the twin's (N76TW, model 760), each on its own day of May 2026. A
// download holds the flights named, in that order, all of one aircraft; with --damaged a
// record of its second flight has a wrong checksum.
//
// The fleet is N2000K's 2,000 flights over three years from April 2023, of ten to forty
// minutes at a minute a row, in four files of 500 flights named by their last flight's date
// ("R260331.JPI"). Its CHTs creep up over the years and now and then one passes 400 F.
//
// The same bytes on every run.
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "data_file_writer.h"
#include "rng.h"
#include "support/data_builder.h"
#include "synthetic_flight.h"

namespace {

using datmend::bench::FlightPlan;
using datmend::bench::Rng;
using datmend::testdata::DataFileSpec;
using datmend::testdata::FlightSpec;
using datmend::testdata::RecordSpec;

// ---- The timing flight.

// Per engine E1-E5, C1-C5, OIL, DIF, FF and USD; OAT, BAT and MARK.
constexpr uint32_t kThirtyColumns = 0x0A10F87D;
constexpr uint64_t kRows = 1800;

int write_timing_flight(const char* path) {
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

// ---- What the planned flights and the fleet record.

constexpr int kCylinders = 6;
// BAT and MARK, C1-C6, E1-E6, OIL, OAT, RPM, FF and USD, MAP (and so HP).
constexpr uint32_t kEngineFlags = 0x1u | (0x3Fu << 2) | (0x3Fu << 11) | (1u << 20) | (1u << 25) |
                                  (1u << 26) | (1u << 27) | (1u << 30);
// The slots of the first engine's values; the second engine's lie kEngineStride further.
constexpr int kEngineStride = 24;
constexpr int kEgtSlot = 0, kChtSlot = 8, kOilSlot = 15, kUsedSlot = 22, kFlowSlot = 23;
constexpr int kMarkSlot = 16, kBatSlot = 20, kOatSlot = 21, kHpSlot = 30, kMapSlot = 40;

// The values as the decoder holds them, so that every record carries exactly the change
// from the row before.
struct Recorder {
  std::array<int, 48> values{};
  bool twin = false;

  explicit Recorder(bool is_twin) : twin(is_twin) {
    values.fill(240);
    if (!twin) values[kHpSlot] = values[42] = 0;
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

// The values of the whole aircraft that a row shows besides the engines'.
struct AircraftRow {
  int battery;  // tenths of a volt
  int oat;
  int map;  // tenths of an inch
  int hp;   // percent
  int rpm;
  int mark;
};

void move_aircraft(Recorder& recorder, RecordSpec& record, const AircraftRow& row) {
  recorder.move(record, kBatSlot, row.battery);
  recorder.move(record, kOatSlot, row.oat);
  recorder.move(record, kMapSlot, row.map);
  recorder.move(record, kHpSlot, row.hp);
  recorder.move_rpm(record, row.rpm);
  recorder.move(record, kMarkSlot, row.mark);
}

// ---- The planned flights.

constexpr int kInterval = 6;
constexpr int kLastTime = 2394;  // 400 rows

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

// What happens to one engine during a planned flight.
struct EnginePlan {
  bool sweeps = false;   // leaned and enriched; else held at 14.0 GPH in cruise
  bool hot_cht = false;  // C4 at or above the limit in the climb
  bool hot_oil = false;
  bool cooling = false;  // C3 cooled fast in the descent
  bool probes = false;   // E2 jumps, E5 fails
};

struct PlannedFlight {
  uint16_t number;
  int day;  // of May 2026
  int hour;
  int minute;
  std::vector<EnginePlan> engines;  // one, or the twin's left and right
};

const std::vector<PlannedFlight>& planned_flights() {
  static const std::vector<PlannedFlight> flights = {
      {201,
       20,
       10,
       30,
       {{.sweeps = true, .hot_cht = true, .hot_oil = true, .cooling = true, .probes = true}}},
      {202, 21, 9, 15, {{}}},
      {203, 22, 14, 5, {{.sweeps = true}}},
      {204, 24, 8, 40, {{.hot_cht = true, .hot_oil = true}}},
      {205, 26, 16, 20, {{.sweeps = true, .cooling = true}}},
      {206, 27, 11, 0, {{.probes = true}}},
      // The left engine runs hot and has the probe faults, the right one is swept and cools
      // fast.
      {211,
       20,
       10,
       30,
       {{.hot_cht = true, .hot_oil = true, .probes = true}, {.sweeps = true, .cooling = true}}},
      {212, 23, 9, 50, {{}, {}}},
      {213, 25, 13, 10, {{.sweeps = true}, {.hot_cht = true}}},
      {214, 28, 15, 45, {{}, {.cooling = true}}},
  };
  return flights;
}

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

// `warmer`: how much warmer than the coolest of the flights the ordinary cylinders run.
int cht(const EnginePlan& plan, int cylinder, int t, int warmer) {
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
  const int cruise = 352 + 4 * cylinder + warmer;
  const Knot knots[] = {{0, 360 + 3 * cylinder + warmer},
                        {300, 378 + 3 * cylinder + warmer},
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

FlightSpec planned_flight(const PlannedFlight& planned) {
  const bool twin = planned.engines.size() > 1;
  // The flights differ a little in their temperatures, so that their trends are no flat lines;
  // the climb's CHTs stay below 400 F.
  const int warmer = (planned.number % 3) * 2;
  const int hotter = (planned.number % 4) * 6;
  FlightSpec flight;
  flight.flight_number = planned.number;
  flight.flags = kEngineFlags;
  flight.unit_flags = 0x20;
  flight.interval = kInterval;
  flight.date = datmend::testdata::pack_date(26, 5, planned.day);
  flight.time = datmend::testdata::pack_time(planned.hour, planned.minute, 10);

  Recorder recorder(twin);
  std::array<double, 2> used{};  // tenths of a gallon
  for (int t = 0; t <= kLastTime; t += kInterval) {
    RecordSpec record;
    const bool climbing = t < 300;
    const bool descending = t > 2100;
    for (size_t e = 0; e < planned.engines.size(); ++e) {
      const EnginePlan& plan = planned.engines[e];
      const int base = kEngineStride * static_cast<int>(e);
      for (int cylinder = 0; cylinder < kCylinders; ++cylinder) {
        if (plan.probes && cylinder == 4 && t >= kFailTime) {
          record.not_available(base + kEgtSlot + cylinder);
        } else {
          recorder.move(record, base + kEgtSlot + cylinder, egt(plan, cylinder, t) + hotter);
        }
        recorder.move(record, base + kChtSlot + cylinder, cht(plan, cylinder, t, warmer));
      }
      recorder.move(record, base + kOilSlot, oil(plan, t));
      const int flow = fuel_flow(plan, t);
      recorder.move(record, base + kFlowSlot, flow);
      used[e] += flow / 600.0;
      recorder.move(record, base + kUsedSlot, static_cast<int>(used[e]));
    }
    move_aircraft(recorder, record,
                  {.battery = 141,
                   .oat = climbing     ? 12
                          : descending ? 9
                                       : 4,
                   .map = climbing     ? 248
                          : descending ? 180
                                       : 232,
                   .hp = climbing     ? 78
                         : descending ? 35
                                      : 65,
                   .rpm = climbing     ? 2620
                          : descending ? 1900
                                       : 2400,
                   .mark = t == 600 ? 1 : 0});
    flight.records.push_back(record);
  }
  return flight;
}

DataFileSpec instrument(bool twin) {
  DataFileSpec file;
  file.model = twin ? 760 : 830;
  file.feature_flags = kEngineFlags;
  file.firmware_version = twin ? "152" : "310";
  file.aircraft_number = twin ? "N76TW" : "N530TX";
  return file;
}

// A record in the middle of the flight, its checksum turned wrong.
void damage(FlightSpec& flight) {
  RecordSpec& record = flight.records.at(flight.records.size() / 2);
  const uint8_t good = datmend::testdata::encode_record(record, flight.form).back();
  record.checksum = static_cast<uint8_t>(good ^ 0xFF);
}

int write_download(const std::string& path, bool damaged, std::span<char* const> numbers) {
  std::vector<FlightSpec> flights;
  std::vector<bool> twins;
  for (const char* text : numbers) {
    const int number = std::atoi(text);
    const PlannedFlight* planned = nullptr;
    for (const PlannedFlight& flight : planned_flights()) {
      if (flight.number == number) planned = &flight;
    }
    if (planned == nullptr) throw std::runtime_error(std::string("no planned flight ") + text);
    twins.push_back(planned->engines.size() > 1);
    if (twins.back() != twins.front()) throw std::runtime_error("flights of two aircraft");
    flights.push_back(planned_flight(*planned));
  }
  if (flights.empty() || (damaged && flights.size() < 2)) {
    throw std::runtime_error("too few flights");
  }
  if (damaged) damage(flights[1]);
  DataFileSpec file = instrument(twins.front());
  file.flights = std::move(flights);
  datmend::testdata::write_file(path, datmend::testdata::build_bytes(file));
  return 0;
}

// ---- The fleet.

constexpr int kFleetFiles = 4;
constexpr int kFleetFlightsPerFile = 500;
constexpr int kFleetFlights = kFleetFiles * kFleetFlightsPerFile;
constexpr int kFleetDays = 3 * 365;
constexpr int kFleetInterval = 60;

// The day of flight `index` of the fleet, from its first: at most two flights a day.
int fleet_day(int index) { return index * kFleetDays / kFleetFlights; }

std::chrono::year_month_day fleet_date(int index) {
  const std::chrono::sys_days first = std::chrono::year{2023} / std::chrono::April / 1;
  return std::chrono::year_month_day{first + std::chrono::days{fleet_day(index)}};
}

// Flight `index` of the fleet: climb, cruise and descent, a row a minute.
FlightSpec fleet_flight(int index, Rng& rng) {
  const std::chrono::year_month_day date = fleet_date(index);
  FlightSpec flight;
  flight.flight_number = static_cast<uint16_t>(index + 1);
  flight.flags = kEngineFlags;
  flight.unit_flags = 0x20;
  flight.interval = kFleetInterval;
  flight.date = datmend::testdata::pack_date(static_cast<int>(date.year()) - 2000,
                                             static_cast<int>(unsigned{date.month()}),
                                             static_cast<int>(unsigned{date.day()}));
  // The second flight of a day in the afternoon, after the first.
  const bool second = index > 0 && fleet_day(index - 1) == fleet_day(index);
  const int hour = second ? rng.between(13, 17) : rng.between(7, 11);
  const int minute = rng.between(0, 59);
  flight.time = datmend::testdata::pack_time(hour, minute, 2 * rng.between(0, 29));
  // Warm in July, cold in January; the CHTs creep up 20 F over the three years.
  const int day_of_year = (index * kFleetDays / kFleetFlights + 90) % 365;
  const int season = static_cast<int>(std::lround(20 * std::sin((day_of_year - 100) * 0.0172)));
  const int creep = index * 20 / kFleetFlights;
  const bool hot = rng.one_in(15);
  std::array<int, kCylinders> egt_base{};
  std::array<int, kCylinders> cht_base{};
  for (int c = 0; c < kCylinders; ++c) {
    egt_base[c] = 1380 + 9 * c + rng.between(-25, 25);
    cht_base[c] = 335 + 5 * c + creep + season / 2 + rng.between(-8, 12);
  }
  if (hot) {
    const int cylinder = rng.below(kCylinders);
    cht_base[cylinder] = 400 + rng.between(2, 15);
  }
  const int oil_base = 182 + season + rng.between(0, 25);
  const int cruise_flow = rng.between(125, 150);
  const int rows = rng.between(10, 40);

  Recorder recorder(false);
  double used = 0;  // tenths of a gallon
  for (int row = 0; row < rows; ++row) {
    RecordSpec record;
    const bool climbing = row == 0;
    const bool descending = row == rows - 1;
    const int below = climbing ? 90 : descending ? 300 : 0;
    for (int c = 0; c < kCylinders; ++c) {
      recorder.move(record, kEgtSlot + c, egt_base[c] - below + rng.between(-6, 6));
      recorder.move(record, kChtSlot + c, cht_base[c] - (descending ? 40 : 0) + rng.between(-3, 3));
    }
    recorder.move(record, kOilSlot, oil_base + rng.between(-2, 2));
    const int flow = climbing ? 172 : descending ? 60 : cruise_flow;
    recorder.move(record, kFlowSlot, flow);
    recorder.move(record, kUsedSlot, static_cast<int>(used));
    used += flow * kFleetInterval / 3600.0;
    move_aircraft(recorder, record,
                  {.battery = rng.between(139, 143),
                   .oat = 45 + season + (climbing ? 8 : 0),
                   .map = climbing     ? 290
                          : descending ? 180
                                       : rng.between(228, 245),
                   .hp = climbing     ? 80
                         : descending ? 35
                                      : rng.between(62, 72),
                   .rpm = climbing     ? 2650
                          : descending ? 1900
                                       : rng.between(2350, 2450),
                   .mark = 0});
    flight.records.push_back(record);
  }
  return flight;
}

int write_fleet(const std::string& folder) {
  Rng rng{2000};
  for (int f = 0; f < kFleetFiles; ++f) {
    DataFileSpec file = instrument(false);
    file.aircraft_number = "N2000K";
    const int last = (f + 1) * kFleetFlightsPerFile - 1;
    for (int i = f * kFleetFlightsPerFile; i <= last; ++i) {
      file.flights.push_back(fleet_flight(i, rng));
    }
    const std::chrono::year_month_day date = fleet_date(last);
    char name[16];
    std::snprintf(name, sizeof name, "R%02d%02u%02u.JPI", static_cast<int>(date.year()) % 100,
                  unsigned{date.month()}, unsigned{date.day()});
    datmend::testdata::write_file(folder + "/" + name, datmend::testdata::build_bytes(file));
  }
  return 0;
}

int usage() {
  std::fputs(
      "usage: make_page_samples <file>\n"
      "       make_page_samples --download <file> [--damaged] <flight>...\n"
      "       make_page_samples --fleet <folder>\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::span<char* const> args(argv + 1, static_cast<size_t>(argc - 1));
  const std::string mode = args.empty() ? "" : args[0];
  try {
    if (mode == "--download" && args.size() >= 3) {
      const bool damaged = std::string(args[2]) == "--damaged";
      return write_download(args[1], damaged, args.subspan(damaged ? 3 : 2));
    }
    if (mode == "--fleet" && args.size() == 2) return write_fleet(args[1]);
    if (args.size() == 1 && mode.rfind("--", 0) != 0) return write_timing_flight(args[0]);
    return usage();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "make_page_samples: %s\n", error.what());
    return 1;
  }
}
