// Links made from file names are percent-encoded and stay beside the page.
'use strict';
const {test} = require('node:test');
const assert = require('node:assert/strict');
const {pageHref} = require('../../pages/links.js');

test('a page name becomes a link that names exactly that file', () => {
  const cases = [
    ['F00012-MEND.HTML', 'F00012-MEND.HTML'],
    ['R260511-FLIGHTS.HTML', 'R260511-FLIGHTS.HTML'],
    ['log #2-FLIGHTS.HTML', 'log%20%232-FLIGHTS.HTML'],
    ['what?-FLIGHTS.html', 'what%3F-FLIGHTS.html'],
    ['100%-FLIGHTS.HTML', '100%25-FLIGHTS.HTML'],
    ['a:b-FLIGHTS.HTML', 'a%3Ab-FLIGHTS.HTML'],
    ['Flüge-FLIGHTS.HTML', 'Fl%C3%BCge-FLIGHTS.HTML'],
  ];
  for (const [name, href] of cases) {
    assert.equal(pageHref(name), href, name);
    assert.equal(decodeURIComponent(new URL(href, 'file:///d/x.html').pathname.slice(3)), name);
  }
});

test('anything but the plain name of a page gives no link', () => {
  for (const name of ['../F1.HTML', 'dir/F1.HTML', 'C:\\F1.HTML', 'F1.CSV', '', null, 12]) {
    assert.equal(pageHref(name), null, String(name));
  }
});
