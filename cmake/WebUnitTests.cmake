# The unit tests in the browser build, run under node on the real file system. Left out, as the
# browser has no such thing: starting or killing processes (the program run as a child, forks,
# xdg-open), a time zone set through TZ, file size limits, a second connection holding the
# store's lock (the browser's file systems have no locks: one tab is the only writer), file times
# set back to age a leftover (node's file system in the build does not take them); and the
# tests that set environment variables (locale, XDG folders) for the program to read, which
# emscripten's environment does not reliably hand back (the page passes its language and folders
# on its command line instead).
target_link_options(glimmerbox_tests PRIVATE ${GB_WEB_LINK_OPTIONS} -sNODERAWFS=1)
set(gb_web_unit_excluded
  BadInputTest.* KillMidWriteTest.* MonkeyRunTest.*
  KeyValueStoreTest.WriterKilledWithSigkillKeepsEveryReturnedWrite KeyValueStoreTest.TwoCopiesWritingAtOnceLoseNoWrite
  KeyValueStoreTest.FileThatCannotBeWrittenIsReadAndLeftAsItIs
  KeyValueStoreTest.RefusedWritesAreKeptReportedAndSavedByTheNextWriteThatTheFileTakes
  KeyValueStoreTest.ChangesWhileTheLockIsHeldWaitOutTheTimeoutOnlyOnce
  QuickTapsTest.EveryTimingLeavesOneScreenAndAWorkingBackKey SqueakAppEndTest.EndingTheAppWithTheToggleOnLogsNoError
  UrlOpenerTest.XdgOpenGetsTheAddressAsOneArgumentWithoutAShell
  LocalTimeTest.FixedMomentIsShownInTheLocalZone SaveNameTest.SaveFileNameUsesTheLocalDateAndTime
  RubbishTest.AnUnlockTheStoreRefusesStaysOpenForTheRunAndIsSavedByTheNextWrite
  Locales/LanguageTest.* DataFolderTest.ChoosesOverrideThenAbsoluteXdgThenHome
  Screens/SharePictureTest.ThePictureIsTheResultCardWithoutControlsOrAds/board_before_any_scan
  Screens/SharePictureTest.ThePictureIsTheResultCardWithoutControlsOrAds/person_result
  DataFolderTest.LeftoversOfInterruptedWritesGoOnceTheyAreAMinuteOld
  GalleryTest.AKilledSaveLeavesNothingThatOutlivesTheNextRun
  SharedFolderTest.PruningKeepsTheNewestFewAndWhatNoOldWriteLeft)
list(JOIN gb_web_unit_excluded ":" gb_web_unit_filter)
add_test(NAME web.unit_tests
  COMMAND ${GB_NODE} $<TARGET_FILE:glimmerbox_tests> --gtest_filter=-${gb_web_unit_filter})
set_tests_properties(web.unit_tests PROPERTIES TIMEOUT 600
  ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
