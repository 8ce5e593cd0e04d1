# Cross build for 64-bit Windows with Debian's mingw-w64 (POSIX thread model, for std::thread and
# std::mutex). Everything is linked statically, so velmar.exe imports only system DLLs.
# VELMAR_WIN_PREFIX names the folder scripts/windows-deps.sh built libcbor, OpenSSL and curl into.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VELMAR_MINGW_TRIPLE x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${VELMAR_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELMAR_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VELMAR_MINGW_TRIPLE}-windres)

if(NOT VELMAR_WIN_PREFIX AND DEFINED ENV{VELMAR_WIN_PREFIX})
  set(VELMAR_WIN_PREFIX $ENV{VELMAR_WIN_PREFIX})
endif()
set(VELMAR_WIN_PREFIX "${VELMAR_WIN_PREFIX}" CACHE PATH "Prefix of the mingw builds of libcbor, OpenSSL and curl")
# try_compile projects see the same prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VELMAR_WIN_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${VELMAR_MINGW_TRIPLE} ${VELMAR_WIN_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)

# pkg-config sees only the cross prefix, never the build machine's .pc files.
set(ENV{PKG_CONFIG_LIBDIR} "${VELMAR_WIN_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
set(PKG_CONFIG_ARGN --static)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Programs the build runs (the manual page generator) and the tests run under wine, with a wine
# prefix of the work tree's own (never the user's ~/.wine) and without wine's debug chatter.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(VELMAR_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
  set(VELMAR_WINEPREFIX "${CMAKE_CURRENT_LIST_DIR}/../build/wine" CACHE PATH "The wine prefix of the build and the tests")
  if(VELMAR_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/env WINEPREFIX=${VELMAR_WINEPREFIX} WINEDEBUG=-all ${VELMAR_WINE})
  endif()
endif()
