# Cross build for 64-bit Windows with Debian's MinGW-w64 (posix threads), the
# C and C++ runtimes linked in statically so the .exe files need no DLLs
# beside them. Tests run under Wine. The static libraries the build needs
# (scripts/install-windows-deps) and the static Qt (scripts/build-windows-qt)
# live in the cache folder named by VESTREL_WINDOWS_CACHE.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VESTREL_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VESTREL_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VESTREL_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${VESTREL_MINGW}-windres)

if(DEFINED ENV{VESTREL_WINDOWS_CACHE})
    set(VESTREL_WINDOWS_CACHE $ENV{VESTREL_WINDOWS_CACHE})
elseif(DEFINED ENV{XDG_CACHE_HOME})
    set(VESTREL_WINDOWS_CACHE $ENV{XDG_CACHE_HOME}/vestrel-windows)
else()
    set(VESTREL_WINDOWS_CACHE $ENV{HOME}/.cache/vestrel-windows)
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${VESTREL_MINGW}
    ${VESTREL_WINDOWS_CACHE}/prefix ${VESTREL_WINDOWS_CACHE}/qt6)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No libgcc, libstdc++ or winpthread DLLs next to the programs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

set(CMAKE_CROSSCOMPILING_EMULATOR wine)
