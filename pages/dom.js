/*
The data of a page, written by datmend as JSON text inside <script type="application/json">
elements. Inside those elements every "<" of a JSON string is written as \u003c, so no text
of the data (an aircraft number, say) can close the element or open an HTML comment in it.

Chart page of one flight, id="flight-data", an object:
  flight       flight number
  aircraft     aircraft number (text, may be empty)
  date         local date of the start, "YYYY-MM-DD"
  start        local time of the start, "HH:MM:SS"
  utc_offset   the zone's offset at the start, "+HH:MM" or "-HH:MM"
  interval_s   seconds between rows
  columns      the data columns' names in CSV order ("E1", "LE1", "OAT", ...; no TIME, no MARK)
  time         seconds from the start, one per row
  values       one array per column, numbers as the CSV prints them, null for "NA" (and
               for a DIF without any cylinder, which the CSV prints as -32768)
  marks        indexes of the rows whose mark field is "S"
  thinned      true when the rows were thinned for drawing (absent otherwise)
  and, for the title block (each may be absent):
  model        instrument model number
  firmware     firmware version number
  units        {"engine": "F", "oat": "F" or "C", "fuel_flow": "GPH" (absent without FF)}
  duration_s   time of the last row minus the start, in seconds
  rows         number of data rows in the CSV file (more than "time" holds when thinned)
  figures      the flight's row of the log, keyed by src/summary/summary_keys.def:
               {"EGT_max": 1480, "EGT_max_at": "E3", ...}, null for a figure without a value
  flights_page relative file name of the page of the file's flights
  offset_changes  the zone's offset changes during the flight (daylight saving), so the
               times read as the CSV's local times: [{"at": seconds from the start,
               "utc_offset": "+HH:MM"}, ...], in order; absent when there is none
  findings     the engine-health findings in time order (absent on older pages), each
               {"kind": "cht_over" | "oil_over" | "cooling" | "sweep" | "probe_na" |
               "probe_jump", "engine": "L" | "R" | null, "column": the CSV column (null for
               a sweep), "start_s", "end_s" (seconds from the start), "value", "at_s"
               (cooling), "limit", "alert", and for a sweep "direction" ("leaning" or
               "enriching") and "peaks": [{"column", "ff", "egt", "at_s"}, ...] in the order
               the cylinders peaked}
  findings_left_out  findings beyond the listed ones
  limits       {"cht": F, "oil": F, "cooling": F per minute, "gami": GPH}

Page of a file's flights, two elements:
  id="file-data"     {"file": name and extension of the data file, "aircraft", "model",
                      "firmware", "flights": number of flights on the page, "limits": the
                      limits of the findings, as on a flight's page}
  id="flights-data"  an array with one object per flight, keyed by the log's column names
                     (src/summary/summary_keys.def: "file", "aircraft", "model", "flight",
                     "date", "start", ...; null for an empty figure), plus "page": the
                     relative file name of the flight's chart page ("F00012-MEND.HTML"),
                     "finding_count": the number of alerts among its findings, and "peaks":
                     each EGT and CHT column's highest value ({"E1": 1450, "LC3": 390, ...})

The aircraft's history, two elements:
  id="history-data"  {"aircraft", "model", "files": [{"file", "flights", "first_date",
                      "last_date", "failed": true when the conversion failed part-way}, ...]
                      in conversion order, "flights", "engine_s", "first_date", "last_date",
                      "limits": the limits of the findings, as on a flight's page}
  id="flights-data"  the flights in start order, each as on the page of a file's flights,
                     its "page" a relative path ("../N1/F00012-MEND.HTML") when the run
                     wrote the chart page, absent otherwise

Times of day are the data's own local times: start + seconds, never the browser's zone; from
each offset change on, the clock is moved by the new offset minus the start's (clock.js).

The page's scripts are inlined one after the other into one <script>: the pure modules
(clock, palette, scales, figures, links, chart_plan, finding_texts, engine_health,
log_table, trend_plan, history_facts; each one constant, also loaded by node's require for
the tests), then dom.js, chart_view.js, log_view.js and trend_view.js, which touch the
document and the chart library, and the page's own flight.js, flights.js or history.js.
*/

// The few things the pages do with the document itself.
const PageDom = (() => {
  'use strict';

  function readJson(id) {
    const node = document.getElementById(id);
    return node ? JSON.parse(node.textContent) : null;
  }

  function element(tag, attributes = {}, text) {
    const node = document.createElement(tag);
    for (const [key, value] of Object.entries(attributes)) node.setAttribute(key, value);
    if (text != null) node.textContent = text;
    return node;
  }

  // Facts as a definition list; entries whose value is empty are left out.
  function factList(entries, className) {
    const list = element('dl', {class: className});
    for (const [label, value] of entries) {
      if (value == null || value === '') continue;
      const pair = element('div');
      pair.append(element('dt', {}, label), element('dd', {}, String(value)));
      list.append(pair);
    }
    return list;
  }

  // A screen that is touched rather than pointed at with a mouse.
  function isTouchScreen() {
    return navigator.maxTouchPoints > 0 || window.matchMedia('(pointer: coarse)').matches;
  }

  return {readJson, element, factList, isTouchScreen};
})();
