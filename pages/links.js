// Links between the pages, made from file names and relative paths.
const PageLinks = (() => {
  'use strict';

  // The href of the page `name` beside this one, or null when `name` is not the plain name
  // of a page. Percent-encoded, so a "#", "?" or "%" in the name is part of the file name
  // and not a fragment, a query or an escape.
  function pageHref(name) {
    if (typeof name !== 'string' || !/^[^/\\]+\.html?$/i.test(name)) return null;
    return encodeURIComponent(name);
  }

  // The href of the page at the relative path `path` ("../N1/F00012-MEND.HTML"): each
  // segment percent-encoded like a name, the "/" between them kept, "." and ".." as they
  // are. Null for anything else: an absolute path, a drive ("C:"), a backslash, an empty
  // segment, or a file that is not a page.
  function relativeHref(path) {
    if (typeof path !== 'string' || path.includes('\\')) return null;
    const segments = path.split('/');
    if (segments.some((segment) => segment === '') || segments[0].endsWith(':')) return null;
    if (!/\.html?$/i.test(segments[segments.length - 1])) return null;
    return segments.map(encodeURIComponent).join('/');
  }

  return {pageHref, relativeHref};
})();
if (typeof module === 'object') module.exports = PageLinks;
