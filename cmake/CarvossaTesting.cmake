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

# carvossa_test_pch(level): the name of the target whose precompiled header
# the test programs of that level load: the system's and GoogleTest's
# headers and, by level, the foundation's ("foundation"), the framework's
# core as well ("framework") or neither ("system"). A target of its own
# (one empty unit), so that a test program waits for the header only, not
# for another test program.
function(carvossa_test_pch level out)
  set(name CarvossaTestPch_${level})
  if(NOT TARGET ${name})
    set(unit ${CMAKE_BINARY_DIR}/test-pch/${level}.cpp)
    file(CONFIGURE OUTPUT ${unit} CONTENT "// The precompiled header's own unit.\n")
    add_library(${name} OBJECT ${unit})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE gmock gtest)
    carvossa_warnings(${name})
    set(project)
    if(level STREQUAL "foundation")
      set(project ${CARVOSSA_PCH_FOUNDATION})
    elseif(level STREQUAL "framework")
      set(project ${CARVOSSA_PCH_FOUNDATION} ${CARVOSSA_PCH_FRAMEWORK})
    endif()
    carvossa_precompiled_headers(${name} SYSTEM ${CARVOSSA_PCH_TESTS} PROJECT ${project})
  endif()
  set(${out} ${name} PARENT_SCOPE)
endfunction()

# carvossa_test(Name source... LINK lib... [PCH level] [SHARDS n]) builds a
# test program and registers it as a single ctest entry, or as n entries
# (Name-1ofn ...) that each run every n-th test (GoogleTest's own sharding),
# so that the longest program does not hold up a run whose other slots are
# idle. Its units load the precompiled
# header of the level (carvossa_test_pch; "foundation" by default, "none"
# for none); a test that blocks (a dialog nobody answers) fails on
# the timeout instead of hanging the run. scripts/run-test.sh judges the run by
# GoogleTest's closing summary as well as the exit status, so a program that
# dies half-way never counts as passed.
function(carvossa_test name)
  cmake_parse_arguments(T "" "PCH;SHARDS" "LINK" ${ARGN})
  add_executable(${name})
  target_sources(${name} PRIVATE ${T_UNPARSED_ARGUMENTS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${T_LINK} gmock gtest_main)
  carvossa_warnings(${name})
  if(NOT T_PCH)
    set(T_PCH foundation)
  endif()
  if(CARVOSSA_PCH AND NOT T_PCH STREQUAL "none")
    carvossa_test_pch(${T_PCH} pch)
    carvossa_precompiled_headers(${name} REUSE ${pch})
  endif()
  if(NOT T_SHARDS OR T_SHARDS LESS 2)
    add_test(NAME ${name}
      COMMAND ${CMAKE_SOURCE_DIR}/scripts/run-test.sh --prefix ${CARVOSSA_WINEPREFIX} --
              $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES TIMEOUT 900
      ENVIRONMENT "CARVOSSA_TEST_DATA=${CMAKE_SOURCE_DIR}")
    return()
  endif()
  foreach(shard RANGE 1 ${T_SHARDS})
    set(entry ${name}-${shard}of${T_SHARDS})
    math(EXPR index "${shard} - 1")
    add_test(NAME ${entry}
      COMMAND ${CMAKE_SOURCE_DIR}/scripts/run-test.sh --prefix ${CARVOSSA_WINEPREFIX} --
              $<TARGET_FILE:${name}>)
    # A sharded program is a long one: with no times of an earlier run,
    # ctest starts the costly entries first.
    set_tests_properties(${entry} PROPERTIES TIMEOUT 900 COST 1000
      ENVIRONMENT "CARVOSSA_TEST_DATA=${CMAKE_SOURCE_DIR};GTEST_TOTAL_SHARDS=${T_SHARDS};GTEST_SHARD_INDEX=${index}")
  endforeach()
endfunction()
