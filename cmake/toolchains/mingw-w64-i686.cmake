# Cross build for 32-bit Windows with mingw-w64 (Debian's g++-mingw-w64-i686), the players'
# usual target. It compiles and links here; its programs need a 32-bit Wine to run.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(immersa_mingw_triplet i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
