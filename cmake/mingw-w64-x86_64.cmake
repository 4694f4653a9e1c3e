# Cross-builds the Windows programs on Debian with the mingw-w64 toolchain (package g++-mingw-w64-x86-64).
# The posix flavour of the compiler: its libstdc++ has std::thread and std::mutex.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(GW_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${GW_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${GW_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${GW_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${GW_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The static Qt for Windows (scripts/build-qt-windows.sh --prefix) that the windows-gui preset builds the
# desktop program with; its packages are looked for there as well as in the toolchain's root.
set(GW_QT_WINDOWS_PREFIX "" CACHE PATH "The Qt for Windows to build the desktop program with")
if(GW_QT_WINDOWS_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH ${GW_QT_WINDOWS_PREFIX})
  list(APPEND CMAKE_PREFIX_PATH ${GW_QT_WINDOWS_PREFIX})
endif()

# Each .exe carries its own C++ runtime and threads library, so it runs alone on Windows and under Wine.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Tests of the cross-built programs run under Wine.
find_program(GW_WINE wine)
if(GW_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${GW_WINE})
endif()
