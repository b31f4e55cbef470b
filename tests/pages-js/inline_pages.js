// Loads page modules the way a page does: their texts one after the other in one script,
// with no require and no module, so that each module finds the others as plain constants.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');
const {keyTableScript, parseKeyTable} = require('../../pages/key_table.js');

const PAGES = path.join(__dirname, '..', '..', 'pages');

// Runs the key table made from `defText` and the modules `files` (in page order) in a fresh
// context; returns the value of `expression` there.
function inlinePages(defText, files, expression) {
  const code = [keyTableScript(parseKeyTable(defText)),
    ...files.map((file) => fs.readFileSync(path.join(PAGES, file), 'utf8'))].join('\n');
  const context = vm.createContext({});
  vm.runInContext(`'use strict';\n${code}\n;globalThis.result = (${expression});`, context);
  return context.result;
}

module.exports = {inlinePages, PAGES};
