# Run after a test program is linked: lists its suites and writes one CTest
# test per suite, so that a suite sharing one running game among its tests
# starts it once. Inputs: TEST_EXECUTABLE, TEST_TARGET, TEST_LABEL, CTEST_FILE.
execute_process(
  COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
  OUTPUT_VARIABLE listing
  RESULT_VARIABLE status
  TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests failed (${status}):\n${listing}")
endif()

set(content "")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  # Suites start in the first column as "Suite." (typed ones add "  # TypeParam = ...").
  if(NOT line MATCHES "^([^ #][^ ]*)\\.( |$)")
    continue()
  endif()
  set(suite "${CMAKE_MATCH_1}")
  if(NOT suite MATCHES "^DISABLED_")
    string(APPEND content
      "add_test([=[${TEST_TARGET}/${suite}]=] [=[${TEST_EXECUTABLE}]=] [=[--gtest_filter=${suite}.*]=])\n"
      "set_tests_properties([=[${TEST_TARGET}/${suite}]=] PROPERTIES TIMEOUT 900 LABELS ${TEST_LABEL})\n")
  endif()
endforeach()
file(WRITE "${CTEST_FILE}" "${content}")
