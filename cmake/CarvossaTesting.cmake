# GoogleTest from Debian's source, built for the target; every test program is
# one ctest entry run under Wine through scripts/wine-run.sh.
enable_testing()

set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

set(CARVOSSA_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix CACHE PATH "Wine prefix of the test runs")
set(CMAKE_CROSSCOMPILING_EMULATOR
  ${CMAKE_SOURCE_DIR}/scripts/wine-run.sh --prefix ${CARVOSSA_WINEPREFIX} --)

# The test programs' units each parse windows.h, GoogleTest and the window
# framework's core before their own lines: a precompiled header of those takes
# about a third off a unit's processor time (13.3 s to 8.2 s measured on one).
# It stays off by default until every test program has been built with it (a
# unit that sets a windows.h switch before its includes would build otherwise
# with it than without), and a compiler launcher (ccache) caches no unit built
# with one. Libraries and the per-header checks never use it: each of their
# files must include what it uses.
option(CARVOSSA_TEST_PCH "Precompiled header for the test programs" OFF)

function(carvossa_test_precompiled_headers target)
  if(CARVOSSA_TEST_PCH)
    target_precompile_headers(${target} PRIVATE
      "$<$<COMPILE_LANGUAGE:CXX>:<windows.h$<ANGLE-R>>"
      "$<$<COMPILE_LANGUAGE:CXX>:<gtest/gtest.h$<ANGLE-R>>"
      "$<$<COMPILE_LANGUAGE:CXX>:<gmock/gmock.h$<ANGLE-R>>"
      "$<$<COMPILE_LANGUAGE:CXX>:<string$<ANGLE-R>>"
      "$<$<COMPILE_LANGUAGE:CXX>:<vector$<ANGLE-R>>"
      "$<$<COMPILE_LANGUAGE:CXX>:<memory$<ANGLE-R>>"
      "$<$<COMPILE_LANGUAGE:CXX>:<functional$<ANGLE-R>>"
      "$<$<COMPILE_LANGUAGE:CXX>:<algorithm$<ANGLE-R>>")
  endif()
endfunction()

# carvossa_test(Name source... LINK lib...) builds a test program and registers it
# as a single ctest entry; a test that blocks (a dialog nobody answers) fails on
# the timeout instead of hanging the run. scripts/run-test.sh judges the run by
# GoogleTest's closing summary as well as the exit status, so a program that
# dies half-way never counts as passed.
function(carvossa_test name)
  cmake_parse_arguments(T "" "" "LINK" ${ARGN})
  add_executable(${name})
  target_sources(${name} PRIVATE ${T_UNPARSED_ARGUMENTS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${T_LINK} gmock gtest_main)
  carvossa_warnings(${name})
  carvossa_test_precompiled_headers(${name})
  add_test(NAME ${name}
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/run-test.sh --prefix ${CARVOSSA_WINEPREFIX} --
            $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES TIMEOUT 900
    ENVIRONMENT "CARVOSSA_TEST_DATA=${CMAKE_SOURCE_DIR}")
endfunction()
