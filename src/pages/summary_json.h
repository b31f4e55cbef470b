// A flight's summary as the members of a JSON object, keyed as summary_keys.def lists them:
// texts as strings, numbers as the log prints them, an empty part as null.
#ifndef DATMEND_PAGES_SUMMARY_JSON_H_
#define DATMEND_PAGES_SUMMARY_JSON_H_

#include <string>

#include "summary/flight_summary.h"

namespace datmend {

// Appends "\"file\":\"R.JPI\",\"aircraft\":...,\"na_fields\":0", without braces.
void append_summary_members(std::string& out, const FlightSummary& summary);

// Appends ",\"finding_count\":2,\"peaks\":{\"E1\":1450,...}": what the pages that list
// flights show of a flight besides its summary's keys.
void append_listing_members(std::string& out, const FlightSummary& summary);

}  // namespace datmend

#endif  // DATMEND_PAGES_SUMMARY_JSON_H_
