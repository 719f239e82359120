# Both languages end to end: the tour walked in English and in Russian, every visible English
# label compared with its Russian counterpart.
find_program(GB_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(GB_PYTHON python3 REQUIRED)
add_test(NAME look.tour_speaks_russian
  COMMAND ${GB_PYTHON} ${CMAKE_SOURCE_DIR}/tests/look/check_languages.py
    $<TARGET_FILE:glimmerbox> ${CMAKE_SOURCE_DIR}/tour/tour.gbs ${CMAKE_BINARY_DIR}/look-languages)
set_tests_properties(look.tour_speaks_russian PROPERTIES
  ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;LANG=en_US.UTF-8;LANGUAGE=;LC_ALL=;LC_MESSAGES="
  TIMEOUT 300)
