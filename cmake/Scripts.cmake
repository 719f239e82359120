# The scripts a newcomer meets first, run against fakes of the system's tools.
add_test(NAME scripts.setup_as_user
  COMMAND sh ${CMAKE_SOURCE_DIR}/tests/scripts/setup_as_user.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/setup-as-user)
