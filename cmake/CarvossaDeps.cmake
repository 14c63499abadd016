# The image libraries that scripts/setup.sh builds from Debian's source packages,
# found in the same cache folder the script uses.
if(DEFINED ENV{CARVOSSA_DEPS})
  set(_deps_root $ENV{CARVOSSA_DEPS})
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(_deps_root $ENV{XDG_CACHE_HOME}/carvossa/deps-v1)
else()
  set(_deps_root $ENV{HOME}/.cache/carvossa/deps-v1)
endif()
set(CARVOSSA_DEPS_DIR ${_deps_root}/${CMAKE_SYSTEM_PROCESSOR} CACHE PATH
  "Static zlib, libpng, libjpeg and libtiff for this target")
if(NOT EXISTS ${CARVOSSA_DEPS_DIR}/.complete)
  message(FATAL_ERROR "Image libraries missing in ${CARVOSSA_DEPS_DIR}: run scripts/setup.sh")
endif()

function(_carvossa_static_lib name file)
  add_library(${name} STATIC IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES
    IMPORTED_LOCATION ${CARVOSSA_DEPS_DIR}/lib/${file}
    INTERFACE_INCLUDE_DIRECTORIES ${CARVOSSA_DEPS_DIR}/include)
endfunction()
_carvossa_static_lib(Deps::Zlib libz.a)
_carvossa_static_lib(Deps::Png libpng16.a)
_carvossa_static_lib(Deps::Jpeg libjpeg.a)
_carvossa_static_lib(Deps::Tiff libtiff.a)
# Static archives do not carry their dependencies: TIFF needs JPEG and zlib after it.
set_target_properties(Deps::Png PROPERTIES INTERFACE_LINK_LIBRARIES Deps::Zlib)
set_target_properties(Deps::Tiff PROPERTIES INTERFACE_LINK_LIBRARIES "Deps::Jpeg;Deps::Zlib")
