// Links between the pages of one folder, made from file names.
const PageLinks = (() => {
  'use strict';

  // The href of the page `name` beside this one, or null when `name` is not the plain name
  // of a page. Percent-encoded, so a "#", "?" or "%" in the name is part of the file name
  // and not a fragment, a query or an escape.
  function pageHref(name) {
    if (typeof name !== 'string' || !/^[^/\\]+\.html?$/i.test(name)) return null;
    return encodeURIComponent(name);
  }

  return {pageHref};
})();
if (typeof module === 'object') module.exports = PageLinks;
