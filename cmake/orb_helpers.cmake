# orb_add_registering_library(name source ...)
# A library whose objects register themselves at start-up (states, widgets,
# loaders). Nothing refers to those objects by name, so a plain static library
# would lose them at link time: the library is built as "<name>_archive" and
# "<name>" links all of its objects into every user, directly or through other
# libraries. Sources, include folders and dependencies go on "<name>_archive".
function(orb_add_registering_library name)
  add_library(${name}_archive STATIC ${ARGN})
  add_library(${name} INTERFACE)
  target_link_libraries(${name} INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}_archive>")
endfunction()

set(ORB_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/orb_test_suites.cmake)

# orb_add_tests(NAME name SOURCES a.cpp ... LIBS lib ...)
# One GoogleTest executable, registered with CTest suite by suite.
# Tests that draw or play sound get the headless drivers from the environment
# set by tools/run-tests.
function(orb_add_tests)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT ORB_TESTS)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${T_NAME} PRIVATE ORB_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  # The test code itself needs no optimisation and builds a fifth faster
  # without; the libraries under test keep the build's flags.
  target_compile_options(${T_NAME} PRIVATE -O0)
  # One CTest test per suite, listed once the program is linked.
  set(suites_file "${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_suites.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_include.cmake")
  add_custom_command(TARGET ${T_NAME} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D TEST_EXECUTABLE=$<TARGET_FILE:${T_NAME}> -D TEST_TARGET=${T_NAME}
            -D CTEST_FILE=${suites_file} -P ${ORB_TEST_SUITES_SCRIPT}
    BYPRODUCTS ${suites_file}
    VERBATIM)
  file(WRITE ${include_file}
    "if(EXISTS \"${suites_file}\")\n  include(\"${suites_file}\")\nelse()\n"
    "  add_test(${T_NAME}_NOT_BUILT ${T_NAME}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# orb_add_fuzzer(NAME name CORPUS dir SOURCES a.cpp ... LIBS lib ...)
# Built only in the clang fuzzing build (ORB_FUZZ=ON); CORPUS is the seed folder.
function(orb_add_fuzzer)
  cmake_parse_arguments(F "" "NAME;CORPUS" "SOURCES;LIBS" ${ARGN})
  if(NOT ORB_FUZZ)
    return()
  endif()
  add_executable(${F_NAME} ${F_SOURCES})
  target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  set_property(GLOBAL APPEND PROPERTY ORB_FUZZERS ${F_NAME})
  file(APPEND ${PROJECT_BINARY_DIR}/fuzzers.txt "${F_NAME} ${F_CORPUS}\n")
endfunction()

# orb_add_benchmark(NAME name SOURCES a.cpp ... LIBS lib ...)
function(orb_add_benchmark)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT ORB_BENCH)
    return()
  endif()
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
