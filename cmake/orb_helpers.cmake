# orb_add_registering_library(name source ...)
# A library whose objects register themselves at start-up (states, widgets,
# loaders). Nothing refers to those objects by name, so a plain static library
# would lose them at link time: the library is built as "<name>_archive" and
# "<name>" links all of its objects into every user, directly or through other
# libraries. Sources, include folders and dependencies go on "<name>_archive".
function(orb_add_registering_library name)
  add_library(${name}_archive ${ORB_LIBRARY_TYPE} ${ARGN})
  add_library(${name} INTERFACE)
  if(ORB_SHARED_LIBS)
    # A shared library keeps all of its objects.
    target_link_libraries(${name} INTERFACE ${name}_archive)
  else()
    target_link_libraries(${name} INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}_archive>")
  endif()
endfunction()

# orb_add_product_sources(source ...)
# Sources in a folder below the product's (the shell's fsm/, a mini-game's
# fsm/) that name the product's types, so orb_product compiles them: it takes
# every source listed so when its own build file makes it.
function(orb_add_product_sources)
  list(TRANSFORM ARGN PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  set_property(GLOBAL APPEND PROPERTY ORB_PRODUCT_SOURCES ${ARGN})
endfunction()

set(ORB_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/orb_test_suites.cmake)
set(ORB_TEST_PCH_SOURCE ${CMAKE_CURRENT_LIST_DIR}/test_pch.cpp)

# The headers every test program parses, precompiled once. The programs of
# the game's harness share a second one that adds its header. A program may
# add include folders and definitions to those the headers were compiled
# with, so one precompiled header serves programs of different libraries.
function(orb_use_test_pch target libs)
  if(orb_game_harness IN_LIST libs OR orb_game_player IN_LIST libs OR orb_minigame_test_kit IN_LIST libs)
    set(producer orb_test_pch_harness)
    set(producer_libs orb_game_harness)
  else()
    set(producer orb_test_pch)
    set(producer_libs "")
  endif()
  if(NOT TARGET ${producer})
    add_library(${producer} OBJECT ${ORB_TEST_PCH_SOURCE})
    # Compiled as the programs are: position-independent code would not match.
    set_target_properties(${producer} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_link_libraries(${producer} PRIVATE ${producer_libs} GTest::gtest GTest::gmock)
    target_compile_options(${producer} PRIVATE ${ORB_TEST_COMPILE_OPTIONS})
    target_precompile_headers(${producer} PRIVATE
      <gtest/gtest.h> <gmock/gmock.h>
      <algorithm> <filesystem> <functional> <map> <memory> <optional> <set> <string> <vector>)
    if(producer_libs)
      target_precompile_headers(${producer} PRIVATE
        ${PROJECT_SOURCE_DIR}/game/testing/game_harness.h ${PROJECT_SOURCE_DIR}/game/testing/harness_steps.h)
    endif()
  endif()
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  target_precompile_headers(${target} REUSE_FROM ${producer})
endfunction()

# The test code itself needs no optimisation (it builds a fifth faster
# without), no coverage counters for the fuzzers and no undefined-behaviour
# checks (a quarter faster again); the libraries under test keep the build's
# flags, and the test code keeps the address checks.
set(ORB_TEST_COMPILE_OPTIONS -O0)
if(ORB_FUZZ AND ORB_FUZZ_COVERAGE)
  list(APPEND ORB_TEST_COMPILE_OPTIONS -fno-sanitize=fuzzer-no-link)
endif()
if(ORB_SANITIZE)
  # GoogleTest names a failing line itself; the sanitizers' reports keep the
  # libraries' lines, which is where they point.
  list(APPEND ORB_TEST_COMPILE_OPTIONS -g0)
endif()
if(ORB_SANITIZE MATCHES "undefined")
  list(APPEND ORB_TEST_COMPILE_OPTIONS -fno-sanitize=undefined)
endif()

# orb_add_tests(NAME name [SHIPPED] SOURCES a.cpp ... LIBS lib ...)
# One GoogleTest executable, registered with CTest suite by suite.
# SHIPPED marks the tests of the shipped build (the program and the automated
# player): target "shipped_tests" builds them, CTest label "shipped" runs them;
# every other test program belongs to target "unit_tests" and label "unit".
# Tests that draw or play sound get the headless drivers from the environment
# set by tools/run-tests.
function(orb_add_tests)
  cmake_parse_arguments(T "SHIPPED" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT ORB_TESTS)
    return()
  endif()
  if(T_SHIPPED)
    set(label shipped)
  else()
    set(label unit)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${T_NAME} PRIVATE ORB_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  target_compile_options(${T_NAME} PRIVATE ${ORB_TEST_COMPILE_OPTIONS})
  if(ORB_TEST_PCH)
    orb_use_test_pch(${T_NAME} "${T_LIBS}")
  endif()
  set_property(GLOBAL APPEND PROPERTY ORB_TESTS_${label} ${T_NAME})
  # One CTest test per suite, listed once the program is linked.
  set(suites_file "${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_suites.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_include.cmake")
  add_custom_command(TARGET ${T_NAME} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D TEST_EXECUTABLE=$<TARGET_FILE:${T_NAME}> -D TEST_TARGET=${T_NAME}
            -D TEST_LABEL=${label} -D CTEST_FILE=${suites_file} -P ${ORB_TEST_SUITES_SCRIPT}
    BYPRODUCTS ${suites_file}
    VERBATIM)
  file(WRITE ${include_file}
    "if(EXISTS \"${suites_file}\")\n  include(\"${suites_file}\")\nelse()\n"
    "  add_test(${T_NAME}/NOT_BUILT ${T_NAME}_NOT_BUILT)\n"
    "  set_tests_properties(${T_NAME}/NOT_BUILT PROPERTIES LABELS ${label})\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# orb_add_test_sources(program source ...)
# Adds a folder's sources to a test program made by orb_add_tests in a folder
# above, so that each folder of a program spanning several lists its own.
function(orb_add_test_sources program)
  if(ORB_TESTS)
    target_sources(${program} PRIVATE ${ARGN})
  endif()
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
  # A tree that only replays corpora builds a fuzzer's own code as test code;
  # a campaign's keeps the full flags, as its inputs run millions of times.
  if(NOT ORB_FUZZ_COVERAGE)
    target_compile_options(${F_NAME} PRIVATE ${ORB_TEST_COMPILE_OPTIONS})
  endif()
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
  if(ORB_TEST_PCH)
    orb_use_bench_pch(${B_NAME})
  endif()
endfunction()

# The headers most benchmark programs parse, precompiled once for all of them.
function(orb_use_bench_pch target)
  if(NOT TARGET orb_bench_pch)
    add_library(orb_bench_pch OBJECT ${ORB_TEST_PCH_SOURCE})
    target_link_libraries(orb_bench_pch PRIVATE benchmark::benchmark)
    target_precompile_headers(orb_bench_pch PRIVATE
      <benchmark/benchmark.h>
      <algorithm> <array> <chrono> <cmath> <cstdio> <cstdlib> <filesystem> <fstream> <functional> <map>
      <memory> <optional> <sstream> <string> <thread> <vector>)
  endif()
  target_precompile_headers(${target} REUSE_FROM orb_bench_pch)
endfunction()
