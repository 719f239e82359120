# The Android project's manifest and resources, linked with aapt2 against the framework's own
# resources, where Debian's aapt and android-framework-res are installed; skipped elsewhere.
add_test(NAME android.resources_link COMMAND ${CMAKE_SOURCE_DIR}/tools/android/link-resources)
set_tests_properties(android.resources_link PROPERTIES SKIP_RETURN_CODE 77)
