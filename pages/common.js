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
  values       one array per column, numbers as the CSV prints them, null for "NA"
  marks        indexes of the rows whose mark field is "S"
  thinned      true when the rows were thinned for drawing (absent otherwise)
  and, for the title block (each may be absent):
  model        instrument model number
  firmware     firmware version number
  units        {"engine": "F", "oat": "F" or "C", "fuel_flow": "GPH" (absent without FF)}
  duration_s   time of the last row minus the start, in seconds
  rows         number of data rows in the CSV file (more than "time" holds when thinned)
  figures      the flight's row of the log: {"EGT_max": 1480, "EGT_max_at": "E3", ...},
               null for a figure without a value
  flights_page relative file name of the page of the file's flights
  offset_changes  the zone's offset changes during the flight (daylight saving), so the
               times read as the CSV's local times: [{"at": seconds from the start,
               "utc_offset": "+HH:MM"}, ...], in order; absent when there is none

Page of a file's flights, two elements:
  id="file-data"     {"file": name and extension of the data file, "aircraft", "model",
                      "firmware", "flights": number of flights on the page}
  id="flights-data"  an array with one object per flight, keyed by the log's column names
                     ("file", "aircraft", "model", "flight", "date", "start", ...; null for
                     an empty figure), plus "page": the relative file name of the flight's
                     chart page ("F00012-MEND.HTML")

Times of day are the data's own local times: start + seconds, never the browser's zone; from
each offset change on, the clock is moved by the new offset minus the start's.
*/
'use strict';

const pages = (() => {
  const DAY = 86400;
  // Cylinder n keeps its colour in every chart.
  const CYLINDER_COLOURS = ['#1f77b4', '#ff7f0e', '#2ca02c', '#d62728', '#9467bd', '#8c564b',
    '#e377c2', '#7f7f7f', '#bcbd22'];
  const PER_ENGINE = /^([LR])(E[1-9]|C[1-9]|T1|T2|OIL|DIF|CLD|CDT|IAT|FF|USD)$/;

  function readJson(id) {
    const element = document.getElementById(id);
    return element ? JSON.parse(element.textContent) : null;
  }

  function pad2(n) {
    return String(n).padStart(2, '0');
  }

  function secondsOfDay(hms) {
    const [h, m, s] = String(hms).split(':').map(Number);
    return h * 3600 + m * 60 + s;
  }

  // "HH:MM:SS" (or "HH:MM") of a count of seconds from the start date's midnight.
  function clock(seconds, withSeconds = true) {
    const s = ((Math.round(seconds) % DAY) + DAY) % DAY;
    const text = pad2(Math.floor(s / 3600)) + ':' + pad2(Math.floor(s / 60) % 60);
    return withSeconds ? text + ':' + pad2(s % 60) : text;
  }

  // The date "YYYY-MM-DD" that lies `days` days after `date`.
  function addDays(date, days) {
    const [y, m, d] = String(date).split('-').map(Number);
    return new Date(Date.UTC(y, m - 1, d + days)).toISOString().slice(0, 10);
  }

  // Seconds since 1970 of a wall-clock date and time, read as if it were UTC: a number line
  // of the data's own local times that no browser zone shifts.
  function wallSeconds(date, hms) {
    const [y, m, d] = String(date).split('-').map(Number);
    return Date.UTC(y, m - 1, d) / 1000 + secondsOfDay(hms);
  }

  // Seconds east of UTC of "+HH:MM" or "-HH:MM"; 0 for anything else.
  function offsetSeconds(text) {
    const match = /^([+-])(\d\d):(\d\d)$/.exec(String(text));
    if (!match) return 0;
    return (match[1] === '-' ? -1 : 1) * (Number(match[2]) * 3600 + Number(match[3]) * 60);
  }

  // The local clock of a flight's data: x (the start's second of the day + seconds from the
  // start) to the second of the day (from the start's midnight) that its CSV row shows,
  // which jumps where the zone's offset changes during the flight.
  function flightClock(data) {
    const startOfDay = secondsOfDay(data.start);
    const base = offsetSeconds(data.utc_offset);
    const changes = (data.offset_changes || [])
        .map((c) => ({x: startOfDay + c.at, shift: offsetSeconds(c.utc_offset) - base}));
    return (x) => {
      let shift = 0;
      for (const change of changes) {
        if (x >= change.x) shift = change.shift;
      }
      return x + shift;
    };
  }

  function wallDate(seconds) {
    return new Date(seconds * 1000).toISOString().slice(0, 10);
  }

  function duration(seconds) {
    if (seconds == null) return '';
    const s = Math.max(0, Math.round(seconds));
    return Math.floor(s / 3600) + ':' + pad2(Math.floor(s / 60) % 60) + ':' + pad2(s % 60);
  }

  // A column name split into its engine ("L", "R" or "") and its base name.
  function splitColumn(name) {
    const match = PER_ENGINE.exec(name);
    return match ? {engine: match[1], base: match[2]} : {engine: '', base: name};
  }

  // Links go only to a page beside this one: a plain relative file name.
  function isPageName(name) {
    return typeof name === 'string' && /^[^:/\\]+\.html?$/i.test(name);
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

  // Zoom on one chart (drag) or its reset (double click) applies to every chart of the group.
  function syncZoom(group) {
    let busy = false;
    return (u, key) => {
      if (key !== 'x' || busy) return;
      busy = true;
      const {min, max} = u.scales.x;
      for (const other of group) {
        if (other !== u && (other.scales.x.min !== min || other.scales.x.max !== max)) {
          other.setScale('x', {min, max});
        }
      }
      busy = false;
    };
  }

  // The x scale spans the data exactly; a single point gets a little room on both sides.
  // Applied to a range it made, it gives the same range, so synced charts agree.
  function exactRange(room) {
    return (u, min, max) => (min === max ? [min - room, max + room] : [min, max]);
  }

  return {
    CYLINDER_COLOURS, readJson, pad2, secondsOfDay, clock, addDays, wallSeconds, offsetSeconds,
    flightClock, wallDate, duration, splitColumn, isPageName, element, factList, syncZoom, exactRange,
  };
})();
