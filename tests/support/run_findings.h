// The engine-health findings of a flight built from its rows, read through the flight reader
// as the conversion reads it, and short texts of what they found, for tables of cases.
// Header-only.
#ifndef DATMEND_TESTS_SUPPORT_RUN_FINDINGS_H_
#define DATMEND_TESTS_SUPPORT_RUN_FINDINGS_H_

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "summary/findings_plan.h"
#include "summary/flight_findings.h"
#include "support/built_flight.h"

namespace datmend::testing {

struct FindingsRun {
  FindingsPlan plan;
  FlightFindings findings;
  uint32_t rows = 0;
};

// Builds the flight, reads every row into a fresh accumulator and finishes it.
inline std::unique_ptr<FindingsRun> run_findings(const FlightOfRows& flight,
                                                 const HealthLimits& limits = HealthLimits{}) {
  auto run = std::make_unique<FindingsRun>();
  FileState state;
  FlightReader reader;
  open_built_flight(flight, state, reader);
  plan_findings(run->plan, state.config.model, state.config.feature_flags, limits);
  begin_findings(run->findings, run->plan, reader.header.interval);
  FlightRow row;
  while (read_row(reader, &row)) {
    add_findings_row(run->findings, run->plan, *row.sample, row.repeats_previous);
    ++run->rows;
  }
  finish_findings(run->findings, run->plan);
  return run;
}

// Tenths as the CSV file prints them: "66.7", "-10", "0.5".
inline std::string tenths_text(int32_t tenths) {
  const int32_t magnitude = std::abs(tenths);
  std::string text = tenths < 0 ? "-" : "";
  text += std::to_string(magnitude / 10);
  if (magnitude % 10 != 0) text += "." + std::to_string(magnitude % 10);
  return text;
}

template <typename T>
std::string optional_text(const std::optional<T>& value) {
  return value ? std::to_string(*value) : "";
}

// "spread=40 cht_over=18 oil_over=0 cool=66.7@C1 sweeps=0 gami= probes=E5"; an empty
// figure shows nothing after its "=".
inline std::string figures_text(const FindingsRun& run) {
  const HealthFigures& f = run.findings.figures;
  std::string text = "spread=" + optional_text(f.cht_spread_max);
  text += " cht_over=" + optional_text(f.cht_over_s);
  text += " oil_over=" + optional_text(f.oil_over_s);
  text += " cool=";
  if (f.cht_cool_max) {
    text += tenths_text(*f.cht_cool_max) + "@" + findings_column_name(run.plan, f.cht_cool_at);
  }
  text += " sweeps=" + std::to_string(f.sweeps);
  text += " gami=" + (f.gami_spread ? tenths_text(*f.gami_spread) : std::string());
  text += " probes=" + f.probes;
  return text;
}

inline const char* kind_text(FindingKind kind) {
  switch (kind) {
    case FindingKind::kChtOverLimit:
      return "CHT";
    case FindingKind::kOilOverLimit:
      return "OIL";
    case FindingKind::kFastCooling:
      return "cooling";
    case FindingKind::kMixtureSweep:
      return "sweep";
    case FindingKind::kProbeNa:
      return "NA";
    case FindingKind::kProbeJump:
      return "jump";
  }
  return "?";
}

// "CHT C4 4-6 400@4", then " alert" when it is one, and for a sweep its direction and
// peaks: "sweep LFF 10-40 0.6 leaning 3-5-1-2-6-4". Findings are joined by "; ".
inline std::string findings_text(const FindingsRun& run) {
  std::string text;
  for (const Finding& finding : run.findings.findings) {
    if (!text.empty()) text += "; ";
    text += kind_text(finding.kind);
    text += ' ';
    text += findings_column_name(run.plan, finding.column);
    text += ' ' + std::to_string(finding.first_row) + '-' + std::to_string(finding.last_row) + ' ';
    if (finding.kind == FindingKind::kMixtureSweep) {
      text += tenths_text(finding.value);
      text += finding.direction == SweepDirection::kLeaning ? " leaning " : " enriching ";
      for (uint8_t i = 0; i < finding.peak_count; ++i) {
        // "LE3" and "E3" both give the cylinder's number.
        const std::string name = findings_column_name(run.plan, finding.peaks[i].column);
        text += (i > 0 ? "-" : "") + name.substr(name.size() - 1);
      }
    } else if (finding.kind == FindingKind::kFastCooling) {
      text += tenths_text(finding.value) + '@' + std::to_string(finding.value_row);
    } else if (finding.kind == FindingKind::kProbeNa || finding.kind == FindingKind::kProbeJump) {
      text += std::to_string(finding.value);
    } else {
      text += std::to_string(finding.value) + '@' + std::to_string(finding.value_row);
    }
    if (finding.alert) text += " alert";
  }
  if (run.findings.findings_left_out != 0) {
    text += "; and " + std::to_string(run.findings.findings_left_out) + " more";
  }
  return text;
}

}  // namespace datmend::testing

#endif  // DATMEND_TESTS_SUPPORT_RUN_FINDINGS_H_
