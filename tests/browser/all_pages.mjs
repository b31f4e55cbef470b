// Every browser test in one process, so that they share its browsers (one per time zone):
//
//   DATMEND_PAGES_DIR=dir node --test tests/browser/all_pages.mjs
//
// Each *.test.mjs file also runs on its own.
import './pages.test.mjs';
import './findings.test.mjs';
import './history.test.mjs';
