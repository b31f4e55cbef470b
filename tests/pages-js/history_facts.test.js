// The aircraft's facts and data files on its history page.
'use strict';
const {test} = require('node:test');
const assert = require('node:assert/strict');
const History = require('../../pages/history_facts.js');

const FILES = [
  {file: 'R250101.JPI', flights: 12, first_date: '2025-01-01', last_date: '2025-02-10', failed: false},
  {file: 'R250301.JPI', flights: 3, first_date: '2025-02-10', last_date: '2025-03-01', failed: true},
  {file: 'R250401.JPI', flights: 0, first_date: null, last_date: null, failed: true},
];

test('the aircraft\'s facts: instrument, files, flights, engine time, dates, alerts', () => {
  const history = {aircraft: 'N123AB', model: 830, files: FILES, flights: 240, engine_s: 1234567,
    first_date: '2023-04-01', last_date: '2026-11-30',
    limits: {cht: 400, oil: 245, cooling: 60, gami: 1}};
  const flights = [{finding_count: 0}, {finding_count: 2}, {finding_count: 1}];
  assert.deepEqual(History.facts(history, flights), [
    ['Aircraft', 'N123AB'], ['Instrument', 'EDM-830'], ['Data files', '3'], ['Flights', '240'],
    ['Engine time', '342:56:07 (342.9 h)'], ['First flight', '2023-04-01'],
    ['Last flight', '2026-11-30'], ['Flights with alerts', '\u26A0 2'],
    ['Limits of the findings', 'CHT 400 °F, oil 245 °F, cooling 60 °F/min, GAMI spread 1.0 GPH']]);
  // Without the figures the count of alerts is left out; without the totals, the flights count.
  const bare = History.facts({aircraft: 'N1'}, [{}, {}]);
  assert.deepEqual(bare.filter(([, text]) => text !== ''), [['Aircraft', 'N1'], ['Flights', '2']]);
  assert.equal(History.facts({}, [{finding_count: 0}])[7][1], '0');
});

test('the files in conversion order, failed ones marked and named', () => {
  assert.deepEqual(History.fileRows(FILES), [
    ['R250101.JPI', '12', '2025-01-01', '2025-02-10', 'complete'],
    ['R250301.JPI', '3', '2025-02-10', '2025-03-01', '\u26A0 failed part-way'],
    ['R250401.JPI', '0', '', '', '\u26A0 failed part-way']]);
  assert.equal(History.failedText(FILES), 'The conversion of R250301.JPI and R250401.JPI failed ' +
    'part-way: the flights after the failure are not in this history.');
  assert.equal(History.failedText(FILES.slice(0, 1)), '');
  assert.deepEqual(History.fileRows(), []);
});
