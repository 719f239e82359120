# The unit tests in the browser build, run under node on the real file system. Left out, as the
# browser has no such thing: starting or killing processes (the program run as a child, forks,
# xdg-open) and a time zone set through TZ; and the locale table, whose first variable set
# emscripten's environment overwrites when it is set up (the page's language comes from the
# browser instead).
target_link_options(glimmerbox_tests PRIVATE ${GB_WEB_LINK_OPTIONS} -sNODERAWFS=1)
set(gb_web_unit_excluded
  BadInputTest.* KillMidWriteTest.* MonkeyRunTest.*
  KeyValueStoreTest.WriterKilledWithSigkillKeepsEveryReturnedWrite
  UrlOpenerTest.XdgOpenGetsTheAddressAsOneArgumentWithoutAShell
  LocalTimeTest.FixedMomentIsShownInTheLocalZone SaveNameTest.SaveFileNameUsesTheLocalDateAndTime
  Locales/LanguageTest.*)
list(JOIN gb_web_unit_excluded ":" gb_web_unit_filter)
add_test(NAME web.unit_tests
  COMMAND ${GB_NODE} $<TARGET_FILE:glimmerbox_tests> --gtest_filter=-${gb_web_unit_filter})
set_tests_properties(web.unit_tests PROPERTIES TIMEOUT 600
  ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
