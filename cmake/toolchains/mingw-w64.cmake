# The part of the mingw-w64 cross builds that both targets share; the per-target toolchain files
# set immersa_mingw_triplet and include this one.
set(CMAKE_SYSTEM_NAME Windows)

# The "-posix" compilers: the "-win32" thread model has no std::thread or std::mutex.
set(CMAKE_C_COMPILER ${immersa_mingw_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${immersa_mingw_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${immersa_mingw_triplet}-windres)

# The compiler's runtimes (libgcc, libstdc++, winpthread) linked in statically, so that the DLLs
# and programs run without copying runtime DLLs beside them. The library and its plug-ins still
# share one heap: the C runtime's (msvcrt.dll), which every module imports.
foreach(kind EXE SHARED MODULE)
    set(CMAKE_${kind}_LINKER_FLAGS_INIT "-static")
endforeach()

# The Windows dependencies (libxml2, GoogleTest) are cross-built into a sysroot of their own
# (cmake/windows-deps.sh); everything else comes from the compiler's own folder.
set(IMMERSA_WINDOWS_SYSROOT "" CACHE PATH "Sysroot with the cross-built Windows dependencies")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES IMMERSA_WINDOWS_SYSROOT)
set(CMAKE_FIND_ROOT_PATH /usr/${immersa_mingw_triplet} ${IMMERSA_WINDOWS_SYSROOT})
set(CMAKE_PREFIX_PATH ${IMMERSA_WINDOWS_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The dependencies' own package files, not CMake's find modules: libxml2's carries LIBXML_STATIC.
set(CMAKE_FIND_PACKAGE_PREFER_CONFIG ON)

# Test cases are listed when ctest runs, not after each link, so that building needs no Wine (and
# the 32-bit tree, which no Wine here can run, still builds its tests).
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

# Test programs run under Wine. wine64 lives outside PATH on Debian; the wine wrapper picks the
# loader by the program's bitness.
find_program(IMMERSA_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(IMMERSA_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${IMMERSA_WINE})
endif()
