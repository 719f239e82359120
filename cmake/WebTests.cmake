# The browser build's tests, from the desktop build: scripts/web builds the page into build-web/
# (once, as a fixture), then the unit tests and the end-to-end scripts run under node and the page
# in headless Chromium. Left out of sanitizer builds (the web build is the same either way) and
# where emscripten, node or chromium is missing.
find_program(GB_EMCC emcc)
find_program(GB_NODE_PROGRAM node)
find_program(GB_CHROMIUM NAMES chromium chromium-browser)
if(GB_SANITIZE OR NOT GB_EMCC OR NOT GB_NODE_PROGRAM OR NOT GB_CHROMIUM)
  if(NOT GB_SANITIZE)
    message(STATUS "Browser build tests: skipped (emscripten, node or chromium is missing; scripts/setup installs them)")
  endif()
  return()
endif()

set(gb_web_app ${CMAKE_SOURCE_DIR}/build-web/app)
add_test(NAME web.build COMMAND ${CMAKE_SOURCE_DIR}/scripts/web --build-only)
set_tests_properties(web.build PROPERTIES FIXTURES_SETUP web TIMEOUT 3600)

add_test(NAME web.node COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${gb_web_app} --output-on-failure -j 2 --timeout 600)
set_tests_properties(web.node PROPERTIES FIXTURES_REQUIRED web TIMEOUT 1800)

foreach(case tour reload audio offline start size)
  add_test(NAME web.page.${case}
    COMMAND ${GB_PYTHON} ${CMAKE_SOURCE_DIR}/tests/web/page_test.py ${case} --page ${gb_web_app}/web
      --native $<TARGET_FILE:glimmerbox> --source ${CMAKE_SOURCE_DIR} --work ${CMAKE_BINARY_DIR}/web-tests/${case})
  # One browser at a time keeps the timings honest on a small machine.
  set_tests_properties(web.page.${case} PROPERTIES FIXTURES_REQUIRED web TIMEOUT 600 RESOURCE_LOCK chromium)
endforeach()
