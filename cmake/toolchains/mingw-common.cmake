# Shared part of the two mingw-w64 cross builds; the per-target files set VELMORA_MINGW_TRIPLE.
set(CMAKE_SYSTEM_NAME Windows)
# The POSIX thread model: its standard library has std::mutex and std::thread, which GoogleTest
# needs (the win32 model of GCC 12 has neither). With -static its thread library is linked in.
set(CMAKE_C_COMPILER ${VELMORA_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELMORA_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VELMORA_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${VELMORA_MINGW_TRIPLE}-ar)
set(CMAKE_RANLIB ${VELMORA_MINGW_TRIPLE}-ranlib)

set(CMAKE_FIND_ROOT_PATH /usr/${VELMORA_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The program must run alone on any Windows: no compiler run-time DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Text is bytes in the ANSI code page: the UTF-8 sources' literals (the Japanese window texts and
# messages among them) become cp932 bytes, the code page of the Japanese Windows they are for.
# //TRANSLIT lets the few characters that cp932 lacks take their nearest cp932 form instead of
# failing the build: C++20's <chrono> writes the micro sign, which becomes the Greek mu. Our own
# texts are all cp932; a test holds their bytes against the cp932 table.
set(CMAKE_CXX_FLAGS_INIT "-fexec-charset=CP932//TRANSLIT")
