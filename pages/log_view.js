// Draws the table of flights (log_table.js): a heading per column that sorts by it, each
// flight's number linked to its chart page, and the flights with alerts marked. A long
// table (an aircraft's history) keeps only the rows in view, and a few around them, in the
// document: laying out every cell of thousands of flights takes the browser seconds.
const PageLogView = (() => {
  'use strict';
  // Tables of more flights than this draw only the rows in view.
  const WINDOWED_FROM = 300;
  // Rows drawn above and below those in view.
  const OVERSCAN = 30;

  function rowElement(flight, columns, units, link) {
    const tr = document.createElement('tr');
    if (PageLog.hasAlerts(flight)) tr.className = 'alert';
    for (const {key} of columns) {
      const td = document.createElement('td');
      if (typeof flight[key] === 'number') td.className = 'number';
      if (key === PageLog.FINDINGS_KEY) td.classList.add('findings');
      const text = PageLog.cellText(flight, key, units);
      const href = key === 'flight' ? link(flight) : null;
      if (href) {
        const a = document.createElement('a');
        a.href = href;
        a.textContent = text;
        td.append(a);
      } else {
        td.textContent = text;
      }
      tr.append(td);
    }
    return tr;
  }

  // Every row in the document.
  function wholeBody({body, columns, units, link}) {
    return {
      show(rows) {
        const fragment = document.createDocumentFragment();
        for (const flight of rows) fragment.append(rowElement(flight, columns, units, link));
        body.replaceChildren(fragment);
      },
    };
  }

  // The rows in view of the scrolling box, between two empty rows that stand for the rest.
  // The columns keep the widths that the longest text of each gives them, so that they do
  // not change as rows come and go; on paper every row is printed.
  function windowedBody({table, body, scroller, columns, units, link}) {
    let rows = [];
    let rowHeight = 0;
    let drawn = null;
    let printing = false;

    function spacer(height) {
      const tr = PageDom.element('tr', {class: 'spacer', 'aria-hidden': 'true'});
      const td = PageDom.element('td', {colspan: String(columns.length)});
      td.style.height = height + 'px';
      tr.append(td);
      return tr;
    }

    function draw(force) {
      if (printing) return;
      const height = rowHeight || 20;
      const headHeight = table.tHead.getBoundingClientRect().height;
      const top = Math.max(0, scroller.scrollTop - headHeight);
      const first = Math.max(0, Math.floor(top / height) - OVERSCAN);
      const last = Math.min(rows.length, first + Math.ceil(scroller.clientHeight / height) + 2 * OVERSCAN);
      if (!force && drawn && drawn.first === first && drawn.last === last) return;
      drawn = {first, last};
      const fragment = document.createDocumentFragment();
      fragment.append(spacer(first * height));
      for (let i = first; i < last; i++) fragment.append(rowElement(rows[i], columns, units, link));
      fragment.append(spacer((rows.length - last) * height));
      body.replaceChildren(fragment);
      if (!rowHeight && last > first) {
        rowHeight = body.rows[1].getBoundingClientRect().height;
        if (rowHeight > 0) draw(true);
      }
    }

    // The widths of the columns: those of a table of the headings and, for each column, the
    // flight with the longest text in it.
    function fixWidths() {
      const longest = columns.map(({key}) => {
        let best = null;
        let length = -1;
        for (const flight of rows) {
          const text = PageLog.cellText(flight, key, units);
          if (text.length > length) {
            length = text.length;
            best = flight;
          }
        }
        return best;
      });
      const fragment = document.createDocumentFragment();
      for (const flight of new Set(longest)) fragment.append(rowElement(flight, columns, units, link));
      body.replaceChildren(fragment);
      const widths = [...table.tHead.rows[0].cells].map((th) => Math.ceil(th.getBoundingClientRect().width) + 14);
      const group = PageDom.element('colgroup');
      for (const width of widths) {
        const col = PageDom.element('col');
        col.style.width = width + 'px';
        group.append(col);
      }
      table.prepend(group);
      table.style.width = widths.reduce((sum, w) => sum + w, 0) + 'px';
      table.classList.add('windowed');
    }

    let queued = false;
    scroller.addEventListener('scroll', () => {
      if (queued) return;
      queued = true;
      requestAnimationFrame(() => {
        queued = false;
        draw(false);
      });
    }, {passive: true});
    window.addEventListener('resize', () => draw(true));
    const printMedia = window.matchMedia('print');
    const toPaper = () => {
      if (printing) return;
      printing = true;
      table.classList.remove('windowed');
      wholeBody({body, columns, units, link}).show(rows);
    };
    const toScreen = () => {
      if (!printing || printMedia.matches) return;
      printing = false;
      table.classList.add('windowed');
      draw(true);
    };
    window.addEventListener('beforeprint', toPaper);
    window.addEventListener('afterprint', toScreen);
    printMedia.addEventListener('change', () => (printMedia.matches ? toPaper() : toScreen()));

    return {
      show(next) {
        const first = !drawn;
        rows = next;
        if (first) fixWidths();
        if (printing) {
          wholeBody({body, columns, units, link}).show(rows);
          return;
        }
        draw(true);
      },
    };
  }

  // Puts the table of `flights` into `section` and returns its scrolling box. `factKeys`:
  // the keys shown above the table rather than in it; `link(flight)`: the href of the
  // flight's page, or null.
  function flightTable(section, flights, {factKeys, link}) {
    const units = PageLog.logUnits(flights);
    const columns = PageLog.tableColumns(flights, factKeys);
    const table = PageDom.element('table', {class: 'log'});
    const headRow = PageDom.element('tr');
    const body = PageDom.element('tbody');
    const scroller = PageDom.element('div', {class: 'scroll'});
    const parts = {table, body, scroller, columns, units, link};
    const windowed = flights.length > WINDOWED_FROM;
    if (windowed) scroller.classList.add('tall');
    let sorted = {key: null, direction: 1};
    for (const {key, heading, title} of columns) {
      const th = PageDom.element('th', {scope: 'col', 'aria-sort': 'none', 'data-key': key, title});
      const button = PageDom.element('button', {type: 'button'}, heading);
      button.addEventListener('click', () => {
        const direction = sorted.key === key ? -sorted.direction : 1;
        sorted = {key, direction};
        for (const other of headRow.children) other.setAttribute('aria-sort', 'none');
        th.setAttribute('aria-sort', direction > 0 ? 'ascending' : 'descending');
        rowsView.show(PageLog.sortFlights(flights, key, direction));
      });
      th.append(button);
      headRow.append(th);
    }
    const head = PageDom.element('thead');
    head.append(headRow);
    table.append(head, body);
    scroller.append(table);
    section.append(scroller);
    const rowsView = windowed ? windowedBody(parts) : wholeBody(parts);
    rowsView.show(flights);
    return scroller;
  }

  return {WINDOWED_FROM, flightTable};
})();
