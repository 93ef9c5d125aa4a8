# Cross build for 64-bit Windows with mingw-w64 (Debian's g++-mingw-w64-x86-64); tests run under
# wine64.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(immersa_mingw_triplet x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
