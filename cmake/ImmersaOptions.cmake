# Build options. Tests, benchmarks, tools and install rules are on by default only when ImmersaLib
# is the top-level project, so that a parent project that adds it as a subdirectory gets the
# library alone.
option(IMMERSA_BUILD_TESTS "Build the GoogleTest suites" ${PROJECT_IS_TOP_LEVEL})
option(IMMERSA_BUILD_BENCHMARKS "Build the Google Benchmark programs" ${PROJECT_IS_TOP_LEVEL})
option(IMMERSA_BUILD_TOOLS "Build the immersa command-line host" ${PROJECT_IS_TOP_LEVEL})
option(IMMERSA_INSTALL "Generate the install rules" ${PROJECT_IS_TOP_LEVEL})
option(IMMERSA_BUILD_FUZZERS "Build the libFuzzer targets (needs clang)" OFF)
option(IMMERSA_WERROR "Treat compiler warnings as errors" OFF)
set(IMMERSA_SANITIZER "" CACHE STRING
    "Sanitizers for the whole build: empty, address,undefined or thread")

set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

if(IMMERSA_SANITIZER)
    # Every undefined behaviour is a failure, not a message that scrolls by.
    add_compile_options(-fsanitize=${IMMERSA_SANITIZER} -fno-omit-frame-pointer
                        -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${IMMERSA_SANITIZER})
endif()

# The installation folder the library finds by itself after the room's own folders. A relative
# value is taken from the folder of the library's file, so that an installation can move and the
# package (whose prefix /usr is not the build's) finds its own: Linux lib/immersa/ beside
# lib/libImmersaLib.so, Windows the folder of ImmersaLib.dll. An absolute value is used as it is.
if(WIN32)
    set(immersa_default_installation_folder ".")
else()
    set(immersa_default_installation_folder "immersa")
endif()
set(IMMERSA_INSTALLATION_FOLDER ${immersa_default_installation_folder} CACHE STRING
    "The installation folder compiled into the library, relative to the library's own folder or absolute")
