# Project-wide compile rules and the helpers every library folder uses.

# The system's 8-bit functions are the ones the code calls on names (UNICODE is
# off); min/max macros would break std::min and the containers.
add_compile_definitions(NOMINMAX STRICT _WIN32_WINNT=0x0601 WINVER=0x0601)

# The x87 unit would compute doubles at 80 bits and floor a quotient that is
# an exact integer on x86_64 one lower (22050 / 44.1 to 499): SSE2 gives IEEE
# doubles, the same digits on both targets.
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
  add_compile_options(-msse2 -mfpmath=sse)
endif()

# Debug information for the crash stacks only: -g1 keeps the function names
# and line tables that scripts/crash-stack.py reads with addr2line, without
# the types and locals of -g, which made up much of the compiler's and the
# linker's time (and of the i686 build's twice as much). A developer who
# steps through the code with a debugger configures with -DCARVOSSA_DEBUG_INFO=-g.
set(CARVOSSA_DEBUG_INFO -g1 CACHE STRING "Debug information option of RelWithDebInfo builds")
add_compile_options(
  "$<$<AND:$<CONFIG:RelWithDebInfo>,$<COMPILE_LANGUAGE:C,CXX>>:${CARVOSSA_DEBUG_INFO}>")

# Exceptions and memory cross module boundaries: every module uses the shared
# libgcc and libstdc++, so unwinding tables and the allocator are one.
add_link_options(-shared-libgcc)

function(carvossa_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror
    $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor>)
endfunction()

# Precompiled headers. Every unit parses windows.h (about four of a unit's
# five seconds when it includes nothing else), the standard containers and,
# above the foundation, the framework's core headers before its own lines;
# a target builds those once into a precompiled header that each of its units
# loads instead (CMake force-includes it first). Targets of one kind and the
# same flags share one (carvossa_precompiled_headers(... REUSE other)).
# Windows.h first in every unit is how the sources already use it: the
# framework's classes name members like system functions and take the ...A
# names everywhere. A unit built with other flags skips it
# (SKIP_PRECOMPILE_HEADERS), so does C. With a compiler cache the build sets
# the sloppiness that lets ccache cache the units that load one.
option(CARVOSSA_PCH "Precompiled headers for the libraries, programs and tests" ON)
set(CARVOSSA_PCH_SYSTEM windows.h string vector memory algorithm functional
  cstring cstdint cstdlib cmath cstdio new utility atomic)
set(CARVOSSA_PCH_FOUNDATION
  foundation/BascorApi.h foundation/text/TString.h foundation/errors/TException.h
  foundation/files/TFile.h foundation/files/TFileName.h foundation/system/TModule.h
  foundation/core/Geometry.h)
set(CARVOSSA_PCH_FRAMEWORK
  framework/UvelleApi.h framework/window/TUIThreadData.h framework/graphics/TDC.h
  framework/window/TWindow.h framework/window/TApplication.h
  framework/window/TFrameWindow.h framework/docview/TDocManager.h)
set(CARVOSSA_PCH_TESTS gtest/gtest.h gmock/gmock.h)

# carvossa_precompiled_headers(target [REUSE other] [SYSTEM header...]
#   [PROJECT header...]): SYSTEM headers come after the common system ones
# (<...>), PROJECT headers (paths from the source root) after them.
function(carvossa_precompiled_headers target)
  if(NOT CARVOSSA_PCH)
    return()
  endif()
  cmake_parse_arguments(P "" "REUSE" "SYSTEM;PROJECT" ${ARGN})
  if(P_REUSE)
    target_precompile_headers(${target} REUSE_FROM ${P_REUSE})
    return()
  endif()
  set(items)
  foreach(h IN LISTS CARVOSSA_PCH_SYSTEM P_SYSTEM)
    list(APPEND items "$<$<COMPILE_LANGUAGE:CXX>:<${h}$<ANGLE-R>>")
  endforeach()
  foreach(h IN LISTS P_PROJECT)
    list(APPEND items "$<$<COMPILE_LANGUAGE:CXX>:${CMAKE_SOURCE_DIR}/${h}>")
  endforeach()
  target_precompile_headers(${target} PRIVATE ${items})
endfunction()

if(CARVOSSA_PCH AND CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache$")
  # ccache hashes the precompiled header a unit loads; without these it
  # would compile every such unit afresh.
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
    "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
    ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()

# carvossa_library(Name DEFINE) builds a shared library of the project; DEFINE is
# the symbol its export macro tests to tell building from using.
function(carvossa_library name define)
  add_library(${name} SHARED)
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE ${define})
  set_target_properties(${name} PROPERTIES PREFIX "" IMPORT_PREFIX "lib")
  carvossa_warnings(${name})
endfunction()

# carvossa_program_library(Name) builds one subsystem folder of the program as a
# static library: Carvossa.exe and the folder's test program link it, so the
# program's classes need no export macro. The sources follow with
# carvossa_sources; a folder that so far holds only headers still links.
function(carvossa_program_library name)
  add_library(${name} STATIC)
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES LINKER_LANGUAGE CXX)
  carvossa_warnings(${name})
endfunction()

# carvossa_showcase(Name source...) builds a screenshot program over the
# libraries and the shared showcase support. CARVOSSA_SOURCE_DIR is the
# fixtures' source tree when CARVOSSA_TEST_DATA does not name one.
function(carvossa_showcase name)
  add_executable(${name} WIN32 ${ARGN})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}
    ${CMAKE_SOURCE_DIR}/framework/window/tests/data)
  target_compile_definitions(${name} PRIVATE CARVOSSA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  target_link_libraries(${name} PRIVATE ShowcaseSupport Uvelle Bascor)
  carvossa_warnings(${name})
  carvossa_precompiled_headers(${name} REUSE ShowcaseSupport)
  add_dependencies(${name} CommonRsc_Kv EnglishKv_str)
endfunction()

# carvossa_sources(target file...) adds sources to a target and registers its
# headers for the check that every header compiles on its own.
function(carvossa_sources target)
  set(files)
  foreach(f IN LISTS ARGN)
    get_filename_component(abs ${f} ABSOLUTE)
    list(APPEND files ${abs})
    if(abs MATCHES "\\.h$")
      set_property(GLOBAL APPEND PROPERTY CARVOSSA_HEADERS_${target} ${abs})
      set_property(GLOBAL APPEND PROPERTY CARVOSSA_HEADER_TARGETS ${target})
    endif()
  endforeach()
  target_sources(${target} PRIVATE ${files})
endfunction()

# _carvossa_reaches_windows(header out): TRUE when the header includes
# <windows.h>, itself or through the project's headers it includes. Every
# include of the project is unconditional (below the include guard) and
# named from the source root or the header's own folder.
function(_carvossa_reaches_windows file out)
  get_property(known GLOBAL PROPERTY "CARVOSSA_WINDOWS_${file}" SET)
  if(known)
    get_property(v GLOBAL PROPERTY "CARVOSSA_WINDOWS_${file}")
    set(${out} ${v} PARENT_SCOPE)
    return()
  endif()
  # Taken as FALSE while it is looked at: an include cycle ends there.
  set_property(GLOBAL PROPERTY "CARVOSSA_WINDOWS_${file}" FALSE)
  set(v FALSE)
  file(STRINGS ${file} lines REGEX "^#include [<\"]")
  get_filename_component(dir ${file} DIRECTORY)
  foreach(line IN LISTS lines)
    if(line MATCHES "^#include <windows\\.h>")
      set(v TRUE)
      break()
    elseif(line MATCHES "^#include \"([^\"]+)\"")
      set(inc ${CMAKE_SOURCE_DIR}/${CMAKE_MATCH_1})
      if(NOT EXISTS ${inc})
        set(inc ${dir}/${CMAKE_MATCH_1})
      endif()
      if(EXISTS ${inc})
        _carvossa_reaches_windows(${inc} sub)
        if(sub)
          set(v TRUE)
          break()
        endif()
      endif()
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY "CARVOSSA_WINDOWS_${file}" ${v})
  set(${out} ${v} PARENT_SCOPE)
endfunction()

# One translation unit per header, compiled with its target's settings: a header
# that does not include what it uses fails the build. Checked in the x86_64
# build only by default: whether a header includes what it uses does not
# depend on the processor, and the i686 build compiles every header in the
# units that use it.
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
  set(_check_default ON)
else()
  set(_check_default OFF)
endif()
option(CARVOSSA_HEADER_CHECKS "Check that every header compiles on its own" ${_check_default})

# Windows.h is most of a check's time. A header that includes it (itself or
# through the project's headers it includes) is checked with windows.h
# precompiled in front: that is the same unit but for where windows.h comes
# in, and a use before its include is a fault of a header that has a check
# of its own or, in the header itself, of the includes-first order of every
# header. A header that does not reach windows.h is checked without it.
function(carvossa_finish_header_checks)
  get_property(targets GLOBAL PROPERTY CARVOSSA_HEADER_TARGETS)
  if(NOT targets OR NOT CARVOSSA_HEADER_CHECKS)
    return()
  endif()
  list(REMOVE_DUPLICATES targets)
  if(CARVOSSA_PCH)
    # The precompiled windows.h of the checks, built without the targets' own
    # definitions (the export switches): a unit may define more than its
    # precompiled header was built with, not less.
    set(unit ${CMAKE_BINARY_DIR}/header-check/HeaderCheckPch.cpp)
    file(CONFIGURE OUTPUT ${unit} CONTENT "// The precompiled header's own unit.\n")
    add_library(HeaderCheckPch OBJECT ${unit})
    carvossa_warnings(HeaderCheckPch)
    set_target_properties(HeaderCheckPch PROPERTIES
      CXX_COMPILER_LAUNCHER ${CMAKE_SOURCE_DIR}/cmake/syntax-only.sh)
    target_precompile_headers(HeaderCheckPch PRIVATE <windows.h>)
  endif()
  foreach(target IN LISTS targets)
    get_property(headers GLOBAL PROPERTY CARVOSSA_HEADERS_${target})
    set(plain)
    set(windows)
    foreach(h IN LISTS headers)
      file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${h})
      string(MAKE_C_IDENTIFIER ${rel} id)
      set(unit ${CMAKE_BINARY_DIR}/header-check/${target}/${id}.cpp)
      file(CONFIGURE OUTPUT ${unit} CONTENT "#include \"${rel}\"\n#include \"${rel}\"\n")
      _carvossa_reaches_windows(${h} reaches)
      if(reaches AND CARVOSSA_PCH)
        list(APPEND windows ${unit})
      else()
        list(APPEND plain ${unit})
      endif()
    endforeach()
    foreach(kind plain windows)
      if(NOT ${kind})
        continue()
      endif()
      set(check ${target}_HeaderCheck)
      if(kind STREQUAL "windows")
        set(check ${target}_HeaderCheckW)
      endif()
      add_library(${check} OBJECT ${${kind}})
      target_include_directories(${check} PRIVATE
        $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
      target_compile_definitions(${check} PRIVATE
        $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
      carvossa_warnings(${check})
      # Parsed only (cmake/syntax-only.sh): nothing links these objects.
      set_target_properties(${check} PROPERTIES
        CXX_COMPILER_LAUNCHER ${CMAKE_SOURCE_DIR}/cmake/syntax-only.sh)
      if(kind STREQUAL "windows")
        target_precompile_headers(${check} REUSE_FROM HeaderCheckPch)
      endif()
    endforeach()
  endforeach()
endfunction()

# The MinGW runtime DLLs go beside the programs; Wine loads them from there.
# They go without their debugging sections: Wine reads every section of a DLL
# whose sections are not page-aligned into memory at each start, and
# libstdc++'s 19 MB of them cost a quarter of a second of every program's
# start. Crash stacks name our own functions from our own binaries.
function(carvossa_copy_runtime)
  if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
    set(names libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  else()
    set(names libstdc++-6.dll libgcc_s_dw2-1.dll libwinpthread-1.dll)
  endif()
  file(MAKE_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
  foreach(n IN LISTS names)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${n}
      OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT EXISTS "${path}")
      message(FATAL_ERROR "runtime DLL ${n} not found by ${CMAKE_CXX_COMPILER}")
    endif()
    execute_process(COMMAND ${CMAKE_STRIP} --strip-debug -o ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${n}
      ${path} RESULT_VARIABLE stripped)
    if(NOT stripped EQUAL 0)
      message(FATAL_ERROR "runtime DLL ${n} could not be copied by ${CMAKE_STRIP}")
    endif()
  endforeach()
endfunction()
carvossa_copy_runtime()

# carvossa_system_dll(Name source...) builds a DLL that depends on nothing but
# the system: no start files and no default libraries, so neither the C runtime
# nor MinGW's runtime DLLs; its DllMain is its entry. The control kits' stand-ins
# and the tests' stand-ins of system libraries are made this way.
function(carvossa_system_dll name)
  add_library(${name} SHARED ${ARGN})
  set_target_properties(${name} PROPERTIES PREFIX "" IMPORT_PREFIX "lib")
  carvossa_warnings(${name})
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(entry _DllMain@12)
  else()
    set(entry DllMain)
  endif()
  target_link_options(${name} PRIVATE -nostartfiles -nodefaultlibs -Wl,-e,${entry})
  target_link_libraries(${name} PRIVATE kernel32)
endfunction()
