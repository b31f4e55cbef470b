// Links made from file names are percent-encoded and stay beside the page.
'use strict';
const {test} = require('node:test');
const assert = require('node:assert/strict');
const {pageHref, relativeHref} = require('../../pages/links.js');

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

test('a relative path of a page: each segment encoded, "/" and ".." kept, the same file opened', () => {
  // [path, href, the file it opens from a page in /d/history/]
  const cases = [
    ['F00012-MEND.HTML', 'F00012-MEND.HTML', '/d/history/F00012-MEND.HTML'],
    ['../F00101-MEND.HTML', '../F00101-MEND.HTML', '/d/F00101-MEND.HTML'],
    ['../pages #1?%/F00201-MEND.HTML', '../pages%20%231%3F%25/F00201-MEND.HTML', '/d/pages #1?%/F00201-MEND.HTML'],
    ['./N1/../N1/F1.html', './N1/../N1/F1.html', '/d/history/N1/F1.html'],
    ['Flüge/a:b/F1.HTML', 'Fl%C3%BCge/a%3Ab/F1.HTML', '/d/history/Flüge/a:b/F1.HTML'],
  ];
  for (const [path, href, file] of cases) {
    assert.equal(relativeHref(path), href, path);
    assert.equal(decodeURIComponent(new URL(href, 'file:///d/history/H.HTML').pathname), file, path);
  }
  for (const path of ['/d/F1.HTML', 'C:/d/F1.HTML', 'C:\\d\\F1.HTML', 'a//F1.HTML', 'a/', '../F1.CSV',
    '', null, 7]) {
    assert.equal(relativeHref(path), null, String(path));
  }
});
