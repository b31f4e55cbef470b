// What both pages do with the chart library: one zoom for a group of charts, zoom and
// values by touch, and the charts' widths on the screen and on paper.
const PageCharts = (() => {
  'use strict';
  // The charts' width on paper: within the printable width of A4 and of US Letter at the
  // pages' margins (see pages.css).
  const PAPER_WIDTH = '180mm';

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

  // Touch: a tap shows the values there, a sideways drag zooms to the part it covers, two
  // fingers spread or pinch the time axis, a double tap zooms out to the whole. Upward and
  // downward swipes still scroll the page. `whole` gives the x range of the whole data.
  function touchPlugin(whole) {
    function init(u) {
      const over = u.over;
      over.style.touchAction = 'pan-y';
      let start = null;
      let pinch = null;
      let dragging = false;
      let lastTap = null;
      const xOf = (touch) => touch.clientX - over.getBoundingClientRect().left;
      const yOf = (touch) => touch.clientY - over.getBoundingClientRect().top;
      const width = () => over.getBoundingClientRect().width;
      const clampRange = (min, max) => {
        const [first, last] = whole();
        const span = Math.min(max - min, last - first);
        const low = Math.min(Math.max(min, first), last - span);
        return {min: low, max: low + span};
      };

      over.addEventListener('touchstart', (e) => {
        if (e.touches.length === 1) {
          start = {x: xOf(e.touches[0]), y: yOf(e.touches[0]), time: e.timeStamp};
          dragging = false;
          pinch = null;
        } else if (e.touches.length === 2) {
          const [a, b] = [xOf(e.touches[0]), xOf(e.touches[1])];
          pinch = {distance: Math.max(Math.abs(a - b), 10), middle: (a + b) / 2,
            min: u.scales.x.min, max: u.scales.x.max};
          start = null;
          u.setSelect({left: 0, width: 0, top: 0, height: 0}, false);
        }
      }, {passive: true});

      over.addEventListener('touchmove', (e) => {
        if (pinch && e.touches.length === 2) {
          e.preventDefault();
          const [a, b] = [xOf(e.touches[0]), xOf(e.touches[1])];
          const factor = pinch.distance / Math.max(Math.abs(a - b), 10);
          const at = pinch.min + (pinch.middle / width()) * (pinch.max - pinch.min);
          const span = (pinch.max - pinch.min) * factor;
          const left = at - (pinch.middle / width()) * span;
          u.setScale('x', clampRange(left, left + span));
          return;
        }
        if (!start || e.touches.length !== 1) return;
        const x = xOf(e.touches[0]);
        const dx = x - start.x;
        const dy = yOf(e.touches[0]) - start.y;
        if (!dragging && Math.abs(dx) > 10 && Math.abs(dx) > Math.abs(dy)) dragging = true;
        if (!dragging) return;
        e.preventDefault();
        const left = Math.max(0, Math.min(start.x, x));
        const right = Math.min(width(), Math.max(start.x, x));
        u.setSelect({left, width: right - left, top: 0, height: over.clientHeight}, false);
      }, {passive: false});

      over.addEventListener('touchend', (e) => {
        if (pinch) {
          if (e.touches.length === 0) pinch = null;
          return;
        }
        if (!start) return;
        const touch = e.changedTouches[0];
        if (dragging) {
          e.preventDefault();
          const {left, width: w} = u.select;
          u.setSelect({left: 0, width: 0, top: 0, height: 0}, false);
          if (w > 4) u.setScale('x', {min: u.posToVal(left, 'x'), max: u.posToVal(left + w, 'x')});
        } else if (e.timeStamp - start.time < 500) {
          e.preventDefault();  // no emulated mouse clicks after the tap
          const x = xOf(touch);
          if (lastTap && e.timeStamp - lastTap.time < 350 && Math.abs(x - lastTap.x) < 30) {
            const [min, max] = whole();
            u.setScale('x', {min, max});
            lastTap = null;
          } else {
            u.setCursor({left: x, top: yOf(touch)}, true, true);
            lastTap = {time: e.timeStamp, x};
          }
        }
        start = null;
        dragging = false;
      }, {passive: false});
    }
    return {hooks: {init}};
  }

  // Keeps each chart as wide as its section on the screen, and redraws every chart at its
  // width on paper before printing (print preview, print to PDF) and back after it.
  // `entries`: [{plot, section, paperShare}], paperShare the part of the paper's width
  // that a chart takes (1, or 0.5 for two charts side by side).
  function fitCharts(entries) {
    const printMedia = window.matchMedia('print');
    let printing = printMedia.matches;
    let paper = 0;
    function paperWidth() {
      if (!paper) {
        const probe = document.createElement('div');
        probe.style.cssText = 'position:absolute;visibility:hidden;width:' + PAPER_WIDTH;
        document.body.append(probe);
        paper = probe.getBoundingClientRect().width;
        probe.remove();
      }
      return paper;
    }
    function fit() {
      for (const entry of entries) {
        const width = Math.floor(printing ? paperWidth() * (entry.paperShare || 1) - 8 :
          entry.section.clientWidth);
        if (width > 0 && width !== entry.plot.width) {
          entry.plot.setSize({width, height: entry.plot.height});
        }
      }
      document.documentElement.dataset.chartsFor = printing ? 'print' : 'screen';
    }
    printMedia.addEventListener('change', () => {
      printing = printMedia.matches;
      fit();
    });
    window.addEventListener('beforeprint', () => {
      printing = true;
      fit();
    });
    window.addEventListener('afterprint', () => {
      printing = printMedia.matches;
      fit();
    });
    window.addEventListener('resize', () => {
      if (!printing) fit();
    });
    fit();
  }

  // The legend's marker of a series: dashed for a dashed line.
  const legendMarkers = {dash: (u, i) => (u.series[i].dash ? 'dashed' : 'solid')};

  return {syncZoom, exactRange, touchPlugin, fitCharts, legendMarkers};
})();
