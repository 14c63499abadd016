# Shared part of the two cross toolchains: MinGW-w64's posix-threads compilers
# (std::thread needs them) for the processor the including file sets.
set(CMAKE_SYSTEM_NAME Windows)
set(CARVOSSA_TRIPLET ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32)
set(CMAKE_C_COMPILER ${CARVOSSA_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${CARVOSSA_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${CARVOSSA_TRIPLET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${CARVOSSA_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
