// The page of a file's flights: its facts, the log's table (sortable, each flight linked to
// its chart page) and trend charts of each flight's peaks over the flights' dates.
(() => {
  const facts = pages.readJson('file-data') || {};
  const flights = pages.readJson('flights-data') || [];
  // Shown once in the facts rather than on every row.
  const FACT_COLUMNS = ['file', 'aircraft', 'model', 'page'];
  const TRENDS = [
    {key: 'EGT_max', at: 'EGT_max_at', title: 'Peak EGT', unit: '°F', colour: '#d62728'},
    {key: 'CHT_max', at: 'CHT_max_at', title: 'Peak CHT', unit: '°F', colour: '#1f77b4'},
    {key: 'OIL_max', title: 'Peak oil temperature', unit: '°F', colour: '#b8860b'},
    {key: 'DIF_max', title: 'Peak DIF', unit: '°F', colour: '#8c2d04'},
    {key: 'fuel_used', title: 'Fuel used', unit: 'gal', colour: '#2ca02c'},
    {key: 'duration_s', title: 'Duration', unit: 'hours', colour: '#555555', scale: 1 / 3600},
  ];

  function factBlock() {
    const first = flights[0] || {};
    const file = facts.file ?? first.file ?? '';
    const aircraft = facts.aircraft ?? first.aircraft ?? '';
    const model = facts.model ?? first.model;
    document.title = (file || 'Flights') + (aircraft ? ' · ' + aircraft : '');
    const header = document.getElementById('title');
    header.append(pages.element('h1', {}, 'Flights of ' + (file || 'a data file')));
    header.append(pages.factList([
      ['File', file],
      ['Aircraft', aircraft],
      ['Instrument', model != null ? 'EDM-' + model : ''],
      ['Firmware', facts.firmware],
      ['Flights', facts.flights ?? flights.length],
    ], 'facts'));
  }

  function cellText(key, value) {
    if (value == null) return '';
    return key === 'duration_s' ? pages.duration(value) : String(value);
  }

  function compare(key, direction) {
    return (a, b) => {
      const x = a[key];
      const y = b[key];
      if (x == null || y == null) return (x == null) - (y == null);  // empty cells last
      const order = typeof x === 'number' && typeof y === 'number' ? x - y :
        String(x).localeCompare(String(y));
      return order * direction;
    };
  }

  function fillBody(body, keys, rows) {
    body.replaceChildren();
    for (const flight of rows) {
      const tr = pages.element('tr');
      for (const key of keys) {
        const td = pages.element('td');
        if (typeof flight[key] === 'number') td.className = 'number';
        if (key === 'flight' && pages.isPageName(flight.page)) {
          td.append(pages.element('a', {href: flight.page}, cellText(key, flight[key])));
        } else {
          td.textContent = cellText(key, flight[key]);
        }
        tr.append(td);
      }
      body.append(tr);
    }
  }

  function table() {
    const section = document.getElementById('table');
    if (flights.length === 0) {
      section.append(pages.element('p', {class: 'notice'}, 'This file has no converted flights.'));
      return;
    }
    const keys = Object.keys(flights[0]).filter((key) => !FACT_COLUMNS.includes(key));
    const tableElement = pages.element('table', {class: 'log'});
    const headRow = pages.element('tr');
    const body = pages.element('tbody');
    let sorted = {key: null, direction: 1};
    for (const key of keys) {
      const th = pages.element('th', {scope: 'col', 'aria-sort': 'none', title: 'Sort by ' + key});
      const button = pages.element('button', {type: 'button'}, key);
      button.addEventListener('click', () => {
        const direction = sorted.key === key ? -sorted.direction : 1;
        sorted = {key, direction};
        for (const other of headRow.children) other.setAttribute('aria-sort', 'none');
        th.setAttribute('aria-sort', direction > 0 ? 'ascending' : 'descending');
        fillBody(body, keys, flights.slice().sort(compare(key, direction)));
      });
      th.append(button);
      headRow.append(th);
    }
    const head = pages.element('thead');
    head.append(headRow);
    tableElement.append(head, body);
    fillBody(body, keys, flights);
    const scroller = pages.element('div', {class: 'scroll'});
    scroller.append(tableElement);
    section.append(scroller);
  }

  function dateLabels(u, splits, axisIndex, space, increment) {
    return splits.map((x) => (increment < 86400 ?
      pages.wallDate(x).slice(5) + '\n' + pages.clock(x, false) : pages.wallDate(x)));
  }

  // Room on both sides of the data, so the first and last flights' points are whole. A
  // zoomed range is taken as it is: padding it again would widen every synced chart in turn.
  function paddedRange(first, last) {
    return (u, min, max) => {
      if (min !== first || max !== last) return [min, max];
      const room = Math.max((max - min) * 0.03, 3600);
      return [min - room, max + room];
    };
  }

  function trendOptions(trend, rows, width, sync) {
    const label = (row) => pages.wallDate(row.x) + ' ' + pages.clock(row.x) + ', flight ' + row.flight.flight;
    return {
      width,
      height: 200,
      padding: [12, 16, 0, 0],
      scales: {x: {time: false, range: paddedRange(rows[0].x, rows[rows.length - 1].x)}},
      series: [
        {label: 'Flight', value: (u, x, s, i) => (i == null ? '' : label(rows[i]))},
        {
          label: trend.key,
          stroke: trend.colour,
          width: 1.5,
          points: {show: true, size: 6, fill: trend.colour},
          value: (u, v, s, i) => {
            if (i == null) return '';
            const flight = rows[i].flight;
            const value = flight[trend.key];
            if (value == null) return 'NA';
            const shown = trend.scale ? pages.duration(value) : String(value);
            return trend.at && flight[trend.at] ? shown + ' (' + flight[trend.at] + ')' : shown;
          },
        },
      ],
      axes: [
        {values: dateLabels, space: 80, incrs: [3600, 7200, 21600, 43200, 86400, 172800, 604800,
          1209600, 2419200, 7862400, 15724800, 31536000]},
        {label: trend.unit, size: 60, labelSize: 18},
      ],
      cursor: {sync: {key: sync.key, setSeries: false}, drag: {x: true, y: false}},
      legend: {live: true},
      hooks: {setScale: [sync.zoom]},
    };
  }

  function trends() {
    const container = document.getElementById('trends');
    const rows = flights.map((flight) => ({flight, x: pages.wallSeconds(flight.date, flight.start)}))
        .sort((a, b) => a.x - b.x);
    const shown = TRENDS.filter((t) => rows.some((row) => row.flight[t.key] != null));
    if (shown.length === 0) return;
    container.append(pages.element('h2', {}, 'Trends over the flights'));
    const grid = pages.element('div', {class: 'grid'});
    container.append(grid);
    const charts = [];
    const sync = {key: uPlot.sync('flights').key, zoom: pages.syncZoom(charts)};
    const xs = rows.map((row) => row.x);
    const sections = shown.map((trend) => {
      const section = pages.element('section', {class: 'chart', 'data-chart': trend.key});
      section.append(pages.element('h3', {}, trend.title + ' (' + trend.unit + ')'));
      grid.append(section);
      return section;
    });
    const widthOf = (section) => Math.floor(section.clientWidth);
    shown.forEach((trend, i) => {
      const ys = rows.map((row) => {
        const value = row.flight[trend.key];
        return value == null ? null : value * (trend.scale || 1);
      });
      charts.push(new uPlot(trendOptions(trend, rows, widthOf(sections[i]), sync), [xs, ys],
          sections[i]));
    });
    window.addEventListener('resize', () => {
      charts.forEach((chart, i) => chart.setSize({width: widthOf(sections[i]), height: chart.height}));
    });
  }

  factBlock();
  table();
  trends();
})();
