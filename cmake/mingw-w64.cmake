# Cross-building for 64-bit Windows with Debian's mingw-w64 (its POSIX-threads compilers, for
# std::thread), against the libraries tools/windows/deps.sh builds into FUSEWALK_WINDOWS_DEPS.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${FUSEWALK_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# A try_compile reads this file again without the cache: only pkg-config's first reading counts.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES FUSEWALK_WINDOWS_DEPS)
if(FUSEWALK_WINDOWS_DEPS)
  set(ENV{PKG_CONFIG_LIBDIR} ${FUSEWALK_WINDOWS_DEPS}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
endif()
