# The JNI bridge of an Android build, built and proven here against a desktop JDK when one is
# found: the bridge joins glimmerbox_core, the Java doubles of the Android classes (java/) are
# compiled into the build folder, and the tests embed a JVM with them on its class path. Without
# a JDK the bridge is left out and its tests skip. The program itself never links the JVM.

if(GB_SANITIZE MATCHES "thread")
  message(STATUS "JNI bridge: left out of thread-sanitizer builds, whose checks cannot see into the JVM")
  return()
endif()

find_package(Java 17 COMPONENTS Development QUIET)
# Headers and libjvm from the JDK whose javac compiles the doubles, not whichever FindJNI meets first.
if(Java_JAVAC_EXECUTABLE AND NOT JAVA_HOME AND NOT DEFINED ENV{JAVA_HOME})
  file(REAL_PATH "${Java_JAVAC_EXECUTABLE}" gb_javac)
  get_filename_component(JAVA_HOME "${gb_javac}/../.." ABSOLUTE)
endif()
find_package(JNI COMPONENTS JVM QUIET)
if(NOT Java_FOUND OR NOT JNI_FOUND)
  message(STATUS "JNI bridge: no JDK found (openjdk-17-jdk-headless); the JNI tests will skip")
  return()
endif()
message(STATUS "JNI bridge: ${JAVA_INCLUDE_PATH}, ${JAVA_JVM_LIBRARY}")

set_property(SOURCE ${CMAKE_SOURCE_DIR}/src/platform/java/JniBridge.cpp APPEND PROPERTY COMPILE_DEFINITIONS GB_HAVE_JNI)
set_property(SOURCE ${CMAKE_SOURCE_DIR}/src/platform/java/JniBridge.cpp APPEND PROPERTY INCLUDE_DIRECTORIES ${JNI_INCLUDE_DIRS})

file(GLOB_RECURSE GB_JAVA_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/java/*.java)
set(GB_JAVA_CLASSES ${CMAKE_BINARY_DIR}/java-classes)
add_custom_command(OUTPUT ${GB_JAVA_CLASSES}/.built
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${GB_JAVA_CLASSES}
  COMMAND ${Java_JAVAC_EXECUTABLE} -encoding UTF-8 -Xlint:all -Werror -d ${GB_JAVA_CLASSES} ${GB_JAVA_SOURCES}
  COMMAND ${CMAKE_COMMAND} -E touch ${GB_JAVA_CLASSES}/.built
  DEPENDS ${GB_JAVA_SOURCES}
  COMMENT "Compiling the Java doubles of the Android classes"
  VERBATIM)
add_custom_target(glimmerbox_java ALL DEPENDS ${GB_JAVA_CLASSES}/.built)

if(TARGET glimmerbox_tests)
  add_dependencies(glimmerbox_tests glimmerbox_java)
  target_include_directories(glimmerbox_tests PRIVATE ${JNI_INCLUDE_DIRS})
  target_link_libraries(glimmerbox_tests PRIVATE JNI::JVM)
  target_compile_definitions(glimmerbox_tests PRIVATE GB_HAVE_JNI GB_JAVA_CLASSPATH="${GB_JAVA_CLASSES}")

  # The JVM catches its own SIGSEGV (null checks, safepoints); ASan must let it, and cannot tell
  # the VM's own allocations from leaks. Only the tests that start a JVM get these options, set
  # once CTest has discovered them: the suites of the test files that include the test VM.
  if(GB_SANITIZE MATCHES "address")
    set(gb_jvm_suites)
    foreach(src IN LISTS GB_TEST_SOURCES)
      file(STRINGS ${src} gb_uses_vm REGEX "#include \"platform/java/JniTestVm\\.h\"")
      if(gb_uses_vm)
        file(STRINGS ${src} gb_tests REGEX "^TEST(_F)?\\([A-Za-z0-9_]+,")
        foreach(line IN LISTS gb_tests)
          string(REGEX REPLACE "^TEST(_F)?\\(([A-Za-z0-9_]+),.*" "\\2" suite "${line}")
          list(APPEND gb_jvm_suites ${suite})
        endforeach()
      endif()
    endforeach()
    list(REMOVE_DUPLICATES gb_jvm_suites)
    list(JOIN gb_jvm_suites "|" gb_jvm_suites)
    set(gb_jni_env ${CMAKE_BINARY_DIR}/jni-test-environment.cmake)
    file(WRITE ${gb_jni_env} "
foreach(test IN LISTS glimmerbox_tests_TESTS)
  if(test MATCHES \"^(${gb_jvm_suites})\\\\.\")
    set_tests_properties(\"\${test}\" PROPERTIES ENVIRONMENT_MODIFICATION
      \"ASAN_OPTIONS=set:handle_segv=0:allow_user_segv_handler=1:detect_leaks=0\")
  endif()
endforeach()
")
    set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY TEST_INCLUDE_FILES ${gb_jni_env})
  endif()
endif()
