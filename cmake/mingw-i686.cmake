# Cross build of the 32-bit Windows DLL and its Windows test programs with Debian's mingw-w64.
# The -posix compilers build the test programs and tools: GoogleTest needs their thread model.
# The DLL is built with the -win32 ones (toran_win32_threads in toran.cmake): their runtime
# needs no winpthreads, which would install a vectored exception handler in the host's process
# at load. Linking statically keeps the DLL's imports down to Windows system DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_OBJCOPY i686-w64-mingw32-objcopy)
set(TORAN_WIN32_THREADS_CXX i686-w64-mingw32-g++-win32)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Windows programs run under Wine when ctest starts them.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
