// The page of a file's flights: its facts, the log's table (sortable, each flight linked to
// its chart page) and trend charts of each flight's figures over the flights' dates.
(() => {
  const facts = PageDom.readJson('file-data') || {};
  const flights = PageDom.readJson('flights-data') || [];
  const units = PageLog.logUnits(flights);

  function factBlock() {
    const first = flights[0] || {};
    const file = facts.file ?? first.file ?? '';
    const aircraft = facts.aircraft ?? first.aircraft ?? '';
    const model = facts.model ?? first.model;
    document.title = (file || 'Flights') + (aircraft ? ' · ' + aircraft : '');
    const header = document.getElementById('title');
    header.append(PageDom.element('h1', {}, 'Flights of ' + (file || 'a data file')));
    header.append(PageDom.factList([
      ['File', file],
      ['Aircraft', aircraft],
      ['Instrument', model != null ? 'EDM-' + model : ''],
      ['Firmware', facts.firmware],
      ['Flights', facts.flights ?? flights.length],
    ], 'facts'));
  }

  function fillBody(body, columns, rows) {
    body.replaceChildren();
    for (const flight of rows) {
      const tr = PageDom.element('tr');
      for (const {key} of columns) {
        const td = PageDom.element('td');
        if (typeof flight[key] === 'number') td.className = 'number';
        const text = PageLog.cellText(flight, key, units);
        const href = key === 'flight' ? PageLinks.pageHref(flight.page) : null;
        if (href) {
          td.append(PageDom.element('a', {href}, text));
        } else {
          td.textContent = text;
        }
        tr.append(td);
      }
      body.append(tr);
    }
  }

  function table() {
    const section = document.getElementById('table');
    if (flights.length === 0) {
      section.append(PageDom.element('p', {class: 'notice'}, 'This file has no converted flights.'));
      return;
    }
    const columns = PageLog.tableColumns(flights);
    const tableElement = PageDom.element('table', {class: 'log'});
    const headRow = PageDom.element('tr');
    const body = PageDom.element('tbody');
    let sorted = {key: null, direction: 1};
    for (const {key, heading, title} of columns) {
      const th = PageDom.element('th', {scope: 'col', 'aria-sort': 'none', 'data-key': key, title});
      const button = PageDom.element('button', {type: 'button'}, heading);
      button.addEventListener('click', () => {
        const direction = sorted.key === key ? -sorted.direction : 1;
        sorted = {key, direction};
        for (const other of headRow.children) other.setAttribute('aria-sort', 'none');
        th.setAttribute('aria-sort', direction > 0 ? 'ascending' : 'descending');
        fillBody(body, columns, PageLog.sortFlights(flights, key, direction));
      });
      th.append(button);
      headRow.append(th);
    }
    const head = PageDom.element('thead');
    head.append(headRow);
    tableElement.append(head, body);
    fillBody(body, columns, flights);
    const scroller = PageDom.element('div', {class: 'scroll'});
    scroller.append(tableElement);
    section.append(scroller);
  }

  function dateLabels(u, splits, axisIndex, space, increment) {
    return splits.map((x) => (increment < 86400 ?
      PageClock.wallDate(x).slice(5) + '\n' + PageClock.clock(x, false) : PageClock.wallDate(x)));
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
    const whole = paddedRange(rows[0].x, rows[rows.length - 1].x);
    return {
      width,
      height: 200,
      padding: [12, 16, 0, 0],
      scales: {x: {time: false, range: whole}, y: {range: () => trend.range}},
      series: [
        {label: 'Flight', value: (u, x, s, i) => (i == null ? '' : PageLog.flightText(rows[i]))},
        {
          label: trend.title,
          stroke: trend.colour,
          width: 1.5,
          points: {show: true, size: 6, fill: trend.colour},
          value: (u, v, s, i) => (i == null ? '' : PageLog.trendText(trend, rows[i].flight, units)),
        },
      ],
      axes: [
        {values: dateLabels, space: 80, incrs: [3600, 7200, 21600, 43200, 86400, 172800, 604800,
          1209600, 2419200, 7862400, 15724800, 31536000], border: {show: true, stroke: '#555', width: 1}},
        {label: trend.unit, size: 60, labelSize: 18, border: {show: true, stroke: '#555', width: 1},
          splits: () => PageScales.ticks(trend.range[0], trend.range[1]),
          values: trend.hours ? (u, splits) => splits.map((h) => PageClock.duration(h * 3600).slice(0, -3)) :
            undefined},
      ],
      cursor: {sync: {key: sync.key, setSeries: false}, drag: {x: true, y: false}},
      legend: {live: true},
      hooks: {setScale: [sync.zoom]},
      plugins: [PageCharts.touchPlugin(() => whole(null, rows[0].x, rows[rows.length - 1].x))],
    };
  }

  function trends() {
    const container = document.getElementById('trends');
    const plan = PageLog.trendPlan(flights);
    if (plan.length === 0) return;
    const rows = PageLog.flightsByStart(flights);
    container.append(PageDom.element('h2', {}, 'Trends over the flights'));
    const grid = PageDom.element('div', {class: 'grid'});
    container.append(grid);
    const charts = [];
    const sync = {key: uPlot.sync('flights').key, zoom: PageCharts.syncZoom(charts)};
    const xs = rows.map((row) => row.x);
    const sections = plan.map((trend) => {
      const section = PageDom.element('section', {class: 'chart', 'data-chart': trend.key});
      section.append(PageDom.element('h3', {}, trend.title + (trend.unit ? ' (' + trend.unit + ')' : '')));
      grid.append(section);
      return section;
    });
    const entries = plan.map((trend, i) => {
      const plot = new uPlot(trendOptions(trend, rows, Math.floor(sections[i].clientWidth), sync),
          [xs, trend.values], sections[i]);
      charts.push(plot);
      return {plot, section: sections[i], paperShare: 0.5};
    });
    PageCharts.fitCharts(entries);
  }

  factBlock();
  table();
  trends();
})();
