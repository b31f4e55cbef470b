// A flight's engine-health findings as the members of its page's JSON object: "findings",
// "findings_left_out" and "limits" (keys listed in pages/dom.js). Times are seconds from the
// flight's start, the axis of its "time" array.
#ifndef DATMEND_PAGES_FINDINGS_JSON_H_
#define DATMEND_PAGES_FINDINGS_JSON_H_

#include <cstdint>
#include <string>

#include "summary/findings_plan.h"
#include "summary/flight_findings.h"

namespace datmend {

// Appends "\"findings\":[...],\"findings_left_out\":0,\"limits\":{...}," for the rows of a
// flight `interval` seconds apart.
void append_findings_members(std::string& out, const FlightFindings& findings,
                             const FindingsPlan& plan, uint16_t interval);

// Appends "{\"cht\":400,\"oil\":245,\"cooling\":60,\"gami\":1}": the limits the findings
// are held against, in the units the pages show.
void append_limits_json(std::string& out, const HealthLimits& limits);

}  // namespace datmend

#endif  // DATMEND_PAGES_FINDINGS_JSON_H_
