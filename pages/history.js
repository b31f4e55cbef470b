// The aircraft's history: its facts and data files, trend charts over all its flights'
// dates with one zoom, and the table of all its flights, each linked to its chart page
// where the run wrote one.
(() => {
  const history = PageDom.readJson('history-data') || {};
  const flights = PageDom.readJson('flights-data') || [];

  function factBlock() {
    const aircraft = history.aircraft || '';
    document.title = (aircraft || 'Aircraft') + ' · history';
    const header = document.getElementById('title');
    header.append(PageDom.element('h1', {}, 'History of ' + (aircraft || 'an aircraft')));
    header.append(PageDom.factList(PageHistory.facts(history, flights), 'facts'));
  }

  function fileTable() {
    const files = history.files || [];
    if (files.length === 0) return;
    const section = document.getElementById('files');
    section.append(PageDom.element('h2', {}, 'Data files'));
    const failed = PageHistory.failedText(files);
    if (failed) section.append(PageDom.element('p', {class: 'notice'}, failed));
    const table = PageDom.element('table', {class: 'log files'});
    const head = PageDom.element('tr');
    for (const heading of PageHistory.FILE_HEADINGS) {
      head.append(PageDom.element('th', {scope: 'col'}, heading));
    }
    const thead = PageDom.element('thead');
    thead.append(head);
    const body = PageDom.element('tbody');
    PageHistory.fileRows(files).forEach((cells, i) => {
      const tr = PageDom.element('tr', files[i].failed ? {class: 'alert'} : {});
      cells.forEach((text, column) => {
        tr.append(PageDom.element('td', column === 1 ? {class: 'number'} : {}, text));
      });
      body.append(tr);
    });
    table.append(thead, body);
    // Many downloads: the list scrolls in a box of its own.
    const scroller = PageDom.element('div', {class: files.length > 20 ? 'scroll tall' : 'scroll'});
    scroller.append(table);
    section.append(scroller);
  }

  function flightTable() {
    const section = document.getElementById('table');
    section.append(PageDom.element('h2', {}, 'All flights'));
    if (flights.length === 0) {
      section.append(PageDom.element('p', {class: 'notice'}, 'No flight of this aircraft was converted.'));
      return;
    }
    PageLogView.flightTable(section, flights, {factKeys: PageLog.HISTORY_FACT_KEYS,
      link: (flight) => PageLinks.relativeHref(flight.page)});
  }

  factBlock();
  fileTable();
  PageTrendView.drawTrends(document.getElementById('trends'), PageTrends.historyPlan(flights),
      'Trends over the flights', 'history');
  flightTable();
})();
