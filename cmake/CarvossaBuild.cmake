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

# Exceptions and memory cross module boundaries: every module uses the shared
# libgcc and libstdc++, so unwinding tables and the allocator are one.
add_link_options(-shared-libgcc)

function(carvossa_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror
    $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor>)
endfunction()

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

# One translation unit per header, compiled with its target's settings: a header
# that does not include what it uses fails the build.
function(carvossa_finish_header_checks)
  get_property(targets GLOBAL PROPERTY CARVOSSA_HEADER_TARGETS)
  if(NOT targets)
    return()
  endif()
  list(REMOVE_DUPLICATES targets)
  foreach(target IN LISTS targets)
    get_property(headers GLOBAL PROPERTY CARVOSSA_HEADERS_${target})
    set(units)
    foreach(h IN LISTS headers)
      file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${h})
      string(MAKE_C_IDENTIFIER ${rel} id)
      set(unit ${CMAKE_BINARY_DIR}/header-check/${target}/${id}.cpp)
      file(CONFIGURE OUTPUT ${unit} CONTENT "#include \"${rel}\"\n#include \"${rel}\"\n")
      list(APPEND units ${unit})
    endforeach()
    add_library(${target}_HeaderCheck OBJECT ${units})
    target_include_directories(${target}_HeaderCheck PRIVATE
      $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target}_HeaderCheck PRIVATE
      $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
    carvossa_warnings(${target}_HeaderCheck)
    # Parsed only (cmake/syntax-only.sh): nothing links these objects.
    set_target_properties(${target}_HeaderCheck PROPERTIES
      CXX_COMPILER_LAUNCHER ${CMAKE_SOURCE_DIR}/cmake/syntax-only.sh)
  endforeach()
endfunction()

# The MinGW runtime DLLs go beside the programs; Wine loads them from there.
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
    file(COPY ${path} DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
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
