# The chart pages' fixed pieces, built into datmend_core. The chart library comes from the npm
# registry, pinned by package-lock.json; `npm ci` installs it into node_modules/ whenever that
# is missing or older than the lockfile.
set(PAGES_NPM_LOCK ${CMAKE_SOURCE_DIR}/package-lock.json)
set(PAGES_NPM_STAMP ${CMAKE_SOURCE_DIR}/node_modules/.package-lock.json)
set(PAGES_UPLOT_DIR ${CMAKE_SOURCE_DIR}/node_modules/uplot)
find_program(NPM_EXECUTABLE npm)
if(NPM_EXECUTABLE)
  add_custom_command(
    OUTPUT ${PAGES_NPM_STAMP}
    COMMAND ${NPM_EXECUTABLE} ci --no-audit --no-fund
    COMMAND ${CMAKE_COMMAND} -E touch ${PAGES_NPM_STAMP}
    DEPENDS ${PAGES_NPM_LOCK} ${CMAKE_SOURCE_DIR}/package.json
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    COMMENT "Installing the chart library of the pages (npm ci)"
    VERBATIM)
elseif(NOT EXISTS ${PAGES_NPM_STAMP} OR ${PAGES_NPM_LOCK} IS_NEWER_THAN ${PAGES_NPM_STAMP})
  message(FATAL_ERROR
    "npm was not found. The chart pages embed a library from the npm registry that the build "
    "installs with `npm ci`: install Node.js and npm (Debian: apt-get install nodejs npm) or "
    "run `npm ci` in ${CMAKE_SOURCE_DIR}.")
endif()

# The pages' key table is made from the summary keys' .def by a script of pages/.
find_program(NODE_EXECUTABLE node)
if(NOT NODE_EXECUTABLE)
  message(FATAL_ERROR
    "node was not found. The chart pages' key table is made by pages/key_table.js: install "
    "Node.js (Debian: apt-get install nodejs npm).")
endif()
set(PAGES_KEYS_DEF ${CMAKE_SOURCE_DIR}/src/summary/summary_keys.def)

file(GLOB PAGES_GLUE CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/pages/*)
set(PAGES_SOURCE ${CMAKE_BINARY_DIR}/generated/page_assets.cpp)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/generated)
add_custom_command(
  OUTPUT ${PAGES_SOURCE}
  COMMAND ${CMAKE_COMMAND} -DPAGES_DIR=${CMAKE_SOURCE_DIR}/pages -DUPLOT_DIR=${PAGES_UPLOT_DIR}
          -DNODE=${NODE_EXECUTABLE} -DKEYS_DEF=${PAGES_KEYS_DEF} -DOUTPUT=${PAGES_SOURCE}
          -P ${CMAKE_SOURCE_DIR}/cmake/embed_pages.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/cmake/embed_pages.cmake ${PAGES_GLUE} ${PAGES_KEYS_DEF}
          ${PAGES_NPM_STAMP}
  COMMENT "Embedding the chart pages"
  VERBATIM)
