// Writes the page that the program no longer writes for the browser tests:
//
//   node make_fixtures.mjs DIR
//
// DIR/F00101-OLDER.HTML is DIR/F00101-MEND.HTML as a datmend before the findings wrote it:
// without the findings, their limits and their figures, the page must show nothing new.
import fs from 'node:fs';
import path from 'node:path';

const [dir] = process.argv.slice(2);
if (!dir) {
  console.error('usage: node make_fixtures.mjs DIR');
  process.exit(2);
}

// The JSON of a page's data element as the program writes it: "<" inside strings escaped.
const pageJson = (value) => JSON.stringify(value).replace(/</g, '\\u003c');
const FLIGHT_DATA = /(<script type="application\/json" id="flight-data">)(.*?)(<\/script>)/s;

function writeOlderPage(name, olderName) {
  const html = fs.readFileSync(path.join(dir, name), 'utf8');
  const match = FLIGHT_DATA.exec(html);
  if (!match) throw new Error(`${name}: no flight data`);
  const data = JSON.parse(match[2]);
  for (const key of ['findings', 'findings_left_out', 'limits']) delete data[key];
  for (const key of ['CHT_spread_max', 'CHT_over_s', 'OIL_over_s', 'CHT_cool_max', 'CHT_cool_at',
    'sweeps', 'gami_spread', 'probes']) {
    delete data.figures[key];
  }
  fs.writeFileSync(path.join(dir, olderName),
      html.replace(FLIGHT_DATA, (all, open, old, close) => open + pageJson(data) + close));
}

writeOlderPage('F00101-MEND.HTML', 'F00101-OLDER.HTML');
