// The page of a file's flights: its facts, the log's table (sortable, each flight linked to
// its chart page, flights with alerts marked) and trend charts of each flight's figures and
// each cylinder's peaks over the flights' dates.
(() => {
  const facts = PageDom.readJson('file-data') || {};
  const flights = PageDom.readJson('flights-data') || [];

  function factBlock() {
    const first = flights[0] || {};
    const file = facts.file ?? first.file ?? '';
    const aircraft = facts.aircraft ?? first.aircraft ?? '';
    const model = facts.model ?? first.model;
    document.title = (file || 'Flights') + (aircraft ? ' · ' + aircraft : '');
    const header = document.getElementById('title');
    header.append(PageDom.element('h1', {}, 'Flights of ' + (file || 'a data file')));
    const alerts = flights.filter(PageLog.hasAlerts).length;
    header.append(PageDom.factList([
      ['File', file],
      ['Aircraft', aircraft],
      ['Instrument', model != null ? 'EDM-' + model : ''],
      ['Firmware', facts.firmware],
      ['Flights', facts.flights ?? flights.length],
      ['Flights with alerts', flights.some((f) => f[PageLog.FINDINGS_KEY] != null) ?
        (alerts ? PageFindings.ALERT_MARK + ' ' : '') + alerts : ''],
      ['Limits of the findings', PageFindings.limitsText(facts.limits)],
    ], 'facts'));
  }

  function table() {
    const section = document.getElementById('table');
    if (flights.length === 0) {
      section.append(PageDom.element('p', {class: 'notice'}, 'This file has no converted flights.'));
      return;
    }
    PageLogView.flightTable(section, flights,
        {factKeys: PageLog.FACT_KEYS, link: (flight) => PageLinks.pageHref(flight.page)});
  }

  factBlock();
  table();
  PageTrendView.drawTrends(document.getElementById('trends'), PageTrends.flightsPlan(flights),
      'Trends over the flights', 'flights');
})();
