# Install layout: headers, the shared library, a CMake package (Immersa::ImmersaLib), a pkg-config
# file, the command-line host and the installation folder with every plug-in the project builds.
# The build tree exports its targets too, so a host can build against it without installing.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(IMMERSA_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/ImmersaLib)
# The installation folder where the library finds it by itself (IMMERSA_INSTALLATION_FOLDER):
# lib/immersa/ beside lib/libImmersaLib.so, and on Windows the folder of ImmersaLib.dll, bin/.
if(WIN32)
    set(IMMERSA_INSTALL_FOLDER ${CMAKE_INSTALL_BINDIR})
else()
    set(IMMERSA_INSTALL_FOLDER ${CMAKE_INSTALL_LIBDIR}/immersa)
endif()

install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/immersa
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        FILES_MATCHING PATTERN "*.h")

install(TARGETS ImmersaLib EXPORT ImmersaLibTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(EXPORT ImmersaLibTargets
        NAMESPACE Immersa::
        DESTINATION ${IMMERSA_CMAKE_DIR})
# The build tree as a package: find_package(ImmersaLib) with ImmersaLib_DIR set to it.
export(EXPORT ImmersaLibTargets
       NAMESPACE Immersa::
       FILE ${PROJECT_BINARY_DIR}/ImmersaLibTargets.cmake)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/ImmersaLibConfig.cmake.in
        ${PROJECT_BINARY_DIR}/ImmersaLibConfig.cmake
        INSTALL_DESTINATION ${IMMERSA_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/ImmersaLibConfigVersion.cmake
        VERSION ${PROJECT_VERSION}
        COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/ImmersaLibConfig.cmake
              ${PROJECT_BINARY_DIR}/ImmersaLibConfigVersion.cmake
        DESTINATION ${IMMERSA_CMAKE_DIR})

file(RELATIVE_PATH IMMERSA_PC_TO_PREFIX "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
configure_file(${PROJECT_SOURCE_DIR}/cmake/immersa.pc.in ${PROJECT_BINARY_DIR}/immersa.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/immersa.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

if(TARGET immersa)
    install(TARGETS immersa RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# The README, the guides and the examples they walk through, and the copyright file in Debian's
# machine-readable format, where Debian keeps a package's documentation.
set(IMMERSA_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/immersa)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/authoring.md
              ${PROJECT_SOURCE_DIR}/docs/hosting.md
              ${PROJECT_SOURCE_DIR}/docs/writing-a-driver.md ${PROJECT_SOURCE_DIR}/cmake/copyright
        DESTINATION ${IMMERSA_DOC_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/examples/every-effect.xml
              ${PROJECT_SOURCE_DIR}/examples/storm-scene.xml
              ${PROJECT_SOURCE_DIR}/examples/sunset-autocolor.xml
              ${PROJECT_SOURCE_DIR}/examples/campfire-colours.txt
              ${PROJECT_SOURCE_DIR}/examples/room.json
        DESTINATION ${IMMERSA_DOC_DIR}/examples)
install(FILES ${PROJECT_SOURCE_DIR}/examples/host/CMakeLists.txt
              ${PROJECT_SOURCE_DIR}/examples/host/host.cpp
        DESTINATION ${IMMERSA_DOC_DIR}/examples/host)
install(FILES ${PROJECT_SOURCE_DIR}/examples/driver/CMakeLists.txt
              ${PROJECT_SOURCE_DIR}/examples/driver/EffectLog.cpp
        DESTINATION ${IMMERSA_DOC_DIR}/examples/driver)

# The installation folder: the build tree's plug-in list, and every plug-in that a folder under
# drivers/ builds into the build tree's plugins/ folder, found once all folders are read, so that
# a new driver is installed without a rule of its own.
install(FILES ${IMMERSA_BUILD_INSTALLATION_DIR}/plugins.csv DESTINATION ${IMMERSA_INSTALL_FOLDER})

function(immersa_install_plugins directory)
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        get_target_property(output ${target} LIBRARY_OUTPUT_DIRECTORY)
        if(type STREQUAL "MODULE_LIBRARY" AND output STREQUAL "${IMMERSA_BUILD_INSTALLATION_DIR}/plugins")
            install(TARGETS ${target} LIBRARY DESTINATION ${IMMERSA_INSTALL_FOLDER}/plugins)
        endif()
    endforeach()
    get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    foreach(subdirectory IN LISTS subdirectories)
        immersa_install_plugins(${subdirectory})
    endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR}
               CALL immersa_install_plugins ${PROJECT_SOURCE_DIR})
