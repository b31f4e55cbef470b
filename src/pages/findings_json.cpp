/*
 * Turns a flight's findings into JSON members appended to a string. append_findings_members writes
 * the "findings" array by calling append_finding for each finding. append_finding writes the kind,
 * engine, column, start and end seconds, then the value and its limit through append_value, and
 * for mixture sweeps the per-cylinder peaks. Row numbers become seconds by multiplying them by the
 * flight's interval. The limits object comes from append_limits_json, which the flights page also
 * uses.
 */
#include "pages/findings_json.h"

#include <cstdlib>

#include "columns/value_field.h"
#include "pages/json_text.h"

namespace datmend {
namespace {

// Short kind names as the page reads them; a kind outside the listed cases yields an empty name.
const char* kind_name(FindingKind kind) {
  switch (kind) {
    case FindingKind::kChtOverLimit:
      return "cht_over";
    case FindingKind::kOilOverLimit:
      return "oil_over";
    case FindingKind::kFastCooling:
      return "cooling";
    case FindingKind::kMixtureSweep:
      return "sweep";
    case FindingKind::kProbeNa:
      return "probe_na";
    case FindingKind::kProbeJump:
      return "probe_jump";
  }
  return "";
}

// "L" for the first engine, "R" for the second, null for any other value; the trailing comma is
// part of each text.
void append_engine(std::string& out, FindingEngine engine) {
  append_json_key(out, "engine");
  out += engine == FindingEngine::kFirst    ? "\"L\","
         : engine == FindingEngine::kSecond ? "\"R\","
                                            : "null,";
}

// The row is widened to 64 bits before the product, so a large row at a long interval cannot
// overflow; for example, row 1200 at an interval of 6 gives 7200 seconds. The trailing comma lets
// the next member follow.
void append_seconds(std::string& out, const char* key, uint32_t row, uint16_t interval) {
  append_json_key(out, key);
  append_json_number(out, int64_t{row} * interval);
  out += ',';
}

// Starts with a comma because it follows "alert". Only the first peak_count entries of peaks are
// read, joined by commas, each giving its column name, its fuel flow in tenths, its EGT and its
// time in seconds.
void append_sweep_peaks(std::string& out, const Finding& finding, const FindingsPlan& plan,
                        uint16_t interval) {
  out += ",\"direction\":";
  out += finding.direction == SweepDirection::kLeaning ? "\"leaning\"" : "\"enriching\"";
  out += ",\"peaks\":[";
  for (uint8_t i = 0; i < finding.peak_count; ++i) {
    const CylinderPeak& peak = finding.peaks[i];
    if (i != 0) out += ',';
    out += "{\"column\":";
    append_json_string(out, findings_column_name(plan, peak.column));
    out += ",\"ff\":";
    append_tenths(out, peak.fuel_flow);
    out += ",\"egt\":";
    append_json_number(out, peak.egt);
    out += ",\"at_s\":";
    append_json_number(out, int64_t{peak.row} * interval);
    out += '}';
  }
  out += ']';
}

// The value and the limit it is held against.
void append_value(std::string& out, const Finding& finding, const FindingsPlan& plan,
                  uint16_t interval) {
  const HealthLimits& limits = plan.limits;
  std::string value;
  // The limit starts as "null", so a kind that sets none (probe_na) prints null.
  std::string limit = "null";
  switch (finding.kind) {
    case FindingKind::kChtOverLimit:
      append_json_number(value, finding.value);
      limit = std::to_string(limits.cht);
      break;
    case FindingKind::kOilOverLimit:
      append_json_number(value, finding.value);
      limit = std::to_string(limits.oil);
      break;
    case FindingKind::kFastCooling:
      append_tenths(value, finding.value);
      // Cleared first because append_tenths appends and would otherwise follow the "null" text.
      limit.clear();
      append_tenths(limit, limits.cooling);
      // Written straight to out, so for fast cooling "at_s", the time of the value's row, comes
      // before "value".
      append_seconds(out, "at_s", finding.value_row, interval);
      break;
    case FindingKind::kMixtureSweep:
      append_tenths(value, finding.value);
      limit.clear();
      append_tenths(limit, limits.gami_spread);
      break;
    case FindingKind::kProbeNa:
      value = "null";
      break;
    case FindingKind::kProbeJump:
      // The jump is printed as its magnitude. The limit is the jump limit of the finding's own
      // column, indexed by finding.column.
      append_json_number(value, std::abs(finding.value));
      limit = std::to_string(plan.columns[finding.column].jump_limit);
      break;
  }
  out += "\"value\":" + value + ",\"limit\":" + limit;
}

void append_finding(std::string& out, const Finding& finding, const FindingsPlan& plan,
                    uint16_t interval) {
  out += "{\"kind\":\"";
  out += kind_name(finding.kind);
  out += "\",";
  append_engine(out, finding.engine);
  append_json_key(out, "column");
  // A sweep covers several cylinders, so its column is null, as is that of a finding with
  // NO_COLUMN.
  if (finding.kind == FindingKind::kMixtureSweep || finding.column == NO_COLUMN) {
    out += "null,";
  } else {
    append_json_string(out, findings_column_name(plan, finding.column));
    out += ',';
  }
  append_seconds(out, "start_s", finding.first_row, interval);
  append_seconds(out, "end_s", finding.last_row, interval);
  append_value(out, finding, plan, interval);
  out += finding.alert ? ",\"alert\":true" : ",\"alert\":false";
  // Only sweeps carry peaks; they go after "alert" and before the closing brace.
  if (finding.kind == FindingKind::kMixtureSweep) append_sweep_peaks(out, finding, plan, interval);
  out += '}';
}

}  // namespace

void append_findings_members(std::string& out, const FlightFindings& findings,
                             const FindingsPlan& plan, uint16_t interval) {
  append_json_key(out, "findings");
  out += '[';
  for (const Finding& finding : findings.findings) {
    // Every finding but the first is preceded by a comma, found by comparing its address with the
    // vector's first element.
    if (&finding != findings.findings.data()) out += ',';
    append_finding(out, finding, plan, interval);
  }
  out += "],\"findings_left_out\":";
  append_json_number(out, findings.findings_left_out);
  out += ",\"limits\":";
  append_limits_json(out, plan.limits);
  // The trailing comma means the caller must append more members before closing the object.
  out += ',';
}

void append_limits_json(std::string& out, const HealthLimits& limits) {
  out += "{\"cht\":";
  append_json_number(out, limits.cht);
  out += ",\"oil\":";
  append_json_number(out, limits.oil);
  out += ",\"cooling\":";
  append_tenths(out, limits.cooling);
  out += ",\"gami\":";
  append_tenths(out, limits.gami_spread);
  out += '}';
}

}  // namespace datmend
