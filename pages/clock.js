// Times of day as the flight's CSV file prints them. A chart's x is the start's second of
// the day plus the seconds from the start, so x = 0 is the midnight that begins the start's
// date; the local clock is that x moved, from each change of the zone's offset during the
// flight (daylight saving) on, by the new offset minus the start's. No browser zone enters.
const PageClock = (() => {
  'use strict';
  const DAY = 86400;

  function pad2(n) {
    return String(n).padStart(2, '0');
  }

  function secondsOfDay(hms) {
    const [h, m, s] = String(hms).split(':').map(Number);
    return h * 3600 + m * 60 + (s || 0);
  }

  // "HH:MM:SS" (or "HH:MM") of a count of seconds from a midnight.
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

  function wallDate(seconds) {
    return new Date(seconds * 1000).toISOString().slice(0, 10);
  }

  // The first days of months from `min` to `max` (wall seconds), every `step` months counted
  // from January: the dates that a long date axis marks.
  function monthStarts(min, max, step) {
    const starts = [];
    const year = new Date(min * 1000).getUTCFullYear();
    for (let month = 0; ; month += step) {
      const at = Date.UTC(year, month, 1) / 1000;
      if (at > max) return starts;
      if (at >= min) starts.push(at);
    }
  }

  // Seconds east of UTC of "+HH:MM" or "-HH:MM"; 0 for anything else.
  function offsetSeconds(text) {
    const match = /^([+-])(\d\d):(\d\d)$/.exec(String(text));
    if (!match) return 0;
    return (match[1] === '-' ? -1 : 1) * (Number(match[2]) * 3600 + Number(match[3]) * 60);
  }

  // "h:mm:ss" of a count of seconds.
  function duration(seconds) {
    if (seconds == null) return '';
    const s = Math.max(0, Math.round(seconds));
    return Math.floor(s / 3600) + ':' + pad2(Math.floor(s / 60) % 60) + ':' + pad2(s % 60);
  }

  // The clock of one flight's data (the page's JSON: date, start, utc_offset, time,
  // offset_changes).
  function flightClock(data) {
    const startOfDay = secondsOfDay(data.start);
    const base = offsetSeconds(data.utc_offset);
    const changes = (data.offset_changes || [])
        .map((c) => ({x: startOfDay + c.at, shift: offsetSeconds(c.utc_offset) - base}));
    // Seconds from the start date's midnight that the CSV's clock shows at x.
    const local = (x) => {
      let shift = 0;
      for (const change of changes) {
        if (x >= change.x) shift = change.shift;
      }
      return x + shift;
    };
    const dayOf = (x) => Math.floor(local(x) / DAY);
    const time = data.time || [];
    const firstX = startOfDay + (time.length ? time[0] : 0);
    const lastX = startOfDay + (time.length ? time[time.length - 1] : 0);
    // The rows fall on more than one date: every time then says its date too.
    const manyDays = dayOf(lastX) !== dayOf(firstX);
    const dateOf = (x) => addDays(data.date, dayOf(x));

    // The legend's time of x: "HH:MM:SS", after its date when the flight crosses midnight.
    function legendText(x) {
      const text = clock(local(x));
      return manyDays ? dateOf(x) + ' ' + text : text;
    }

    // The time axis' labels at `splits`, ticks `increment` seconds apart: HH:MM, with seconds
    // below a minute; a view longer than a day shows every tick's date, and a flight that
    // crosses midnight shows the date under the first tick and under each tick of a new day.
    function axisLabels(splits, increment) {
      const span = splits.length > 1 ? splits[splits.length - 1] - splits[0] : 0;
      return splits.map((x, i) => {
        const label = clock(local(x), increment < 60);
        if (increment >= DAY) return dateOf(x);
        const newDay = i > 0 && dayOf(x) !== dayOf(splits[i - 1]);
        if (span > DAY || newDay || (manyDays && i === 0)) return label + '\n' + dateOf(x);
        return label;
      });
    }

    return {startOfDay, local, dayOf, dateOf, manyDays, legendText, axisLabels,
      xs: time.map((t) => startOfDay + t)};
  }

  return {DAY, pad2, secondsOfDay, clock, addDays, wallSeconds, wallDate, monthStarts,
    offsetSeconds, duration, flightClock};
})();
if (typeof module === 'object') module.exports = PageClock;
