// The flight log's keys for the pages, read from src/summary/summary_keys.def: the build
// runs this file to put the table into each page as SUMMARY_KEYS, and the tests read the
// .def through it too, so both see the same table.
//
//   node pages/key_table.js src/summary/summary_keys.def    prints the page's script
'use strict';

const fs = require('node:fs');
const path = require('node:path');

const DEF_FILE = path.join(__dirname, '..', 'src', 'summary', 'summary_keys.def');
const KINDS = ['TEXT', 'INTEGER', 'TENTHS', 'SECONDS'];
const LINE = /^SUMMARY_KEY\(\s*(\w+)\s*,\s*(\w+)\s*,\s*(\w+)\s*,\s*"((?:[^"\\]|\\.)*)"\s*\)\s*$/;

// The entries of a .def text, in order: {key, kind, unit, heading}. Comment lines and blank
// lines are skipped; any other line is an error that names it.
function parseKeyTable(text) {
  const keys = [];
  const seen = new Set();
  String(text).split(/\r?\n/).forEach((line, i) => {
    const trimmed = line.trim();
    if (trimmed === '' || trimmed.startsWith('//')) return;
    const match = LINE.exec(trimmed);
    if (!match) throw new Error(`summary_keys.def:${i + 1}: not a SUMMARY_KEY line: ${trimmed}`);
    const [, key, kind, unit] = match;
    if (!KINDS.includes(kind)) throw new Error(`summary_keys.def:${i + 1}: unknown kind ${kind}`);
    if (seen.has(key)) throw new Error(`summary_keys.def:${i + 1}: ${key} listed twice`);
    seen.add(key);
    keys.push({key, kind, unit, heading: JSON.parse('"' + match[4] + '"')});
  });
  return keys;
}

// The script that the pages inline: the table as one constant.
function keyTableScript(keys) {
  const lines = keys.map((k) => '  ' + JSON.stringify(k) + ',');
  return '// The flight log\'s keys, made from src/summary/summary_keys.def by pages/key_table.js.\n' +
    'const SUMMARY_KEYS = [\n' + lines.join('\n') + '\n];\n';
}

function readKeyTable(file = DEF_FILE) {
  return parseKeyTable(fs.readFileSync(file, 'utf8'));
}

module.exports = {parseKeyTable, keyTableScript, readKeyTable, DEF_FILE};

if (require.main === module) {
  try {
    process.stdout.write(keyTableScript(readKeyTable(process.argv[2] || DEF_FILE)));
  } catch (error) {
    process.stderr.write(`key_table.js: ${error.message}\n`);
    process.exit(1);
  }
}
